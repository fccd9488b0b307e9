import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { generateFilePreview, PREVIEW_TIMEOUT_MS } from './file-preview';

// The test browser never loads a video or decodes a picture: exactly the preview that never ends.
describe('a preview that never finishes', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    URL.createObjectURL = vi.fn(() => 'blob:preview');
    URL.revokeObjectURL = vi.fn();
    HTMLImageElement.prototype.decode = () => new Promise<void>(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    ['a video whose seek never ends', 'video/mp4'],
    ['a picture that never decodes', 'image/png'],
  ])('%s gives the upload a preview-less file once the time is up', async (_what, type) => {
    let settled: unknown;
    void generateFilePreview(new Blob(['x'], { type }), type).then((preview) => (settled = preview));
    await vi.advanceTimersByTimeAsync(PREVIEW_TIMEOUT_MS - 1);
    expect(settled).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toEqual({ category: 'media', type });
  });

  it('the video given up lets go of its object address', async () => {
    const preview = generateFilePreview(new Blob(['x'], { type: 'video/mp4' }), 'video/mp4');
    await vi.advanceTimersByTimeAsync(PREVIEW_TIMEOUT_MS);
    await preview;
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:preview');
  });
});
