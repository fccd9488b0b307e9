/** Side of a space's picture in pixels. */
export const SPACE_IMAGE_SIZE = 150;
export const ACCEPTED_IMAGE_TYPES = ['image/png', 'image/jpeg'];

export interface CropArea {
  /** Zoom of the square selection: 1 is the largest square that fits. */
  zoom: number;
  /** Centre of the selection, 0 to 1 across and down the picture. */
  centerX: number;
  centerY: number;
}

/** The square of the source picture that a crop area covers, kept inside the picture. */
export function cropSquare(width: number, height: number, area: CropArea): { x: number; y: number; side: number } {
  const side = Math.min(width, height) / Math.max(1, area.zoom);
  const clamp = (v: number, max: number) => Math.min(Math.max(0, v), Math.max(0, max));
  return {
    side,
    x: clamp(area.centerX * width - side / 2, width - side),
    y: clamp(area.centerY * height - side / 2, height - side),
  };
}

/** The cropped picture scaled to 150 × 150 as a PNG data address. */
export function renderCrop(image: HTMLImageElement, area: CropArea): string {
  const canvas = document.createElement('canvas');
  canvas.width = SPACE_IMAGE_SIZE;
  canvas.height = SPACE_IMAGE_SIZE;
  const context = canvas.getContext('2d');
  if (!context) return '';
  const { x, y, side } = cropSquare(image.naturalWidth, image.naturalHeight, area);
  context.drawImage(image, x, y, side, side, 0, 0, SPACE_IMAGE_SIZE, SPACE_IMAGE_SIZE);
  return canvas.toDataURL('image/png');
}
