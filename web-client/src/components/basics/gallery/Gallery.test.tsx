import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { useDashboardStore } from 'src/components/stores/dashboard-state';
import { initTranslations } from 'src/utils/startup/i18n';
import { Gallery } from './Gallery';

beforeAll(() => {
  initTranslations('en');
});
afterEach(() => {
  cleanup();
  useDashboardStore.setState({ gallery: undefined });
});

const items = [
  { src: 'https://x.test/a.png', name: 'a.png', type: 'image/png' },
  { src: 'https://x.test/b.mp4', name: 'b.mp4', type: 'video/mp4' },
  { src: 'https://x.test/c.png', alt: 'Chart' },
];

describe('Gallery', () => {
  it('steps through custom items with the arrow keys, wrapping at both ends, and Escape closes', () => {
    act(() => useDashboardStore.getState().setGalleryCustom(items, 2));
    render(<Gallery />);
    const dialog = screen.getByRole('dialog');
    expect(screen.getByTestId('gallery-position').textContent).toBe('3 of 3');
    expect(screen.getByTestId('gallery-name').textContent).toBe('Chart');
    fireEvent.keyDown(dialog, { key: 'ArrowRight' });
    expect(screen.getByTestId('gallery-position').textContent).toBe('1 of 3');
    expect(screen.getByTestId('gallery-picture').getAttribute('src')).toBe('https://x.test/a.png');
    fireEvent.keyDown(dialog, { key: 'ArrowLeft' });
    fireEvent.keyDown(dialog, { key: 'ArrowLeft' });
    expect(screen.getByTestId('gallery-name').textContent).toBe('b.mp4');
    expect(screen.getByTestId('gallery-video')).toBeTruthy();
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect(useDashboardStore.getState().gallery).toBeUndefined();
  });

  it('a click on the backdrop closes, a click on the picture zooms instead', () => {
    act(() => useDashboardStore.getState().setGalleryCustom(items.slice(0, 1)));
    render(<Gallery />);
    expect(screen.queryByTestId('gallery-position')).toBeNull();
    const picture = screen.getByTestId('gallery-picture');
    fireEvent.click(picture);
    expect(picture.className).toContain('qv-gallery__picture--zoomed');
    expect(useDashboardStore.getState().gallery).toBeDefined();
    fireEvent.click(screen.getByRole('dialog'));
    expect(useDashboardStore.getState().gallery).toBeUndefined();
  });
});
