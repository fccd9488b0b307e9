import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from 'src/tessel';
import { cropSquare, renderCrop, type CropArea } from './crop-image';

interface Sizes {
  natural: { width: number; height: number };
  shown: { width: number; height: number };
}

/** Picks the square of a picture the user wants, by zoom and by dragging the picture. */
export function ImageCropper({ file, onDone, onCancel }: { file: File; onDone: (dataUrl: string) => void; onCancel: () => void }) {
  const { t } = useTranslation();
  const source = useMemo(() => URL.createObjectURL(file), [file]);
  useEffect(() => () => URL.revokeObjectURL(source), [source]);
  const [area, setArea] = useState<CropArea>({ zoom: 1, centerX: 0.5, centerY: 0.5 });
  const [sizes, setSizes] = useState<Sizes | null>(null);
  const image = useRef<HTMLImageElement>(null);
  const drag = useRef<{ x: number; y: number; area: CropArea } | null>(null);

  const square = sizes ? cropSquare(sizes.natural.width, sizes.natural.height, area) : null;
  const scale = sizes ? sizes.shown.width / sizes.natural.width : 1;

  return (
    <div className="qv-cropper" data-testid="image-cropper">
      <div
        className="qv-cropper__stage"
        onPointerDown={(e) => {
          drag.current = { x: e.clientX, y: e.clientY, area };
          e.currentTarget.setPointerCapture(e.pointerId);
        }}
        onPointerMove={(e) => {
          if (!drag.current || !sizes) return;
          const dx = (e.clientX - drag.current.x) / sizes.shown.width;
          const dy = (e.clientY - drag.current.y) / sizes.shown.height;
          setArea({ ...drag.current.area, centerX: drag.current.area.centerX + dx, centerY: drag.current.area.centerY + dy });
        }}
        onPointerUp={() => {
          drag.current = null;
        }}
      >
        <img
          ref={image}
          src={source}
          alt=""
          className="qv-cropper__image"
          onLoad={(e) => {
            const img = e.currentTarget;
            setSizes({
              natural: { width: img.naturalWidth, height: img.naturalHeight },
              shown: { width: img.clientWidth, height: img.clientHeight },
            });
          }}
        />
        {square ? (
          <span
            className="qv-cropper__square"
            style={{ left: square.x * scale, top: square.y * scale, width: square.side * scale, height: square.side * scale }}
          />
        ) : null}
      </div>
      <input
        type="range"
        min={1}
        max={4}
        step={0.05}
        value={area.zoom}
        aria-label={t('workspace.crop')}
        onChange={(e) => setArea({ ...area, zoom: Number(e.target.value) })}
      />
      <div className="tsl-dialog__buttons">
        <Button variant="secondary" onClick={onCancel}>
          {t('workspace.cancel')}
        </Button>
        <Button onClick={() => image.current && onDone(renderCrop(image.current, area))}>{t('workspace.apply')}</Button>
      </div>
    </div>
  );
}
