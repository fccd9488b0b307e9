import { animate, LazyMotion, domAnimation, m, AnimatePresence } from 'motion/react';
import { useEffect, useRef, useState } from 'react';
import { QvMark } from 'src/tessel/components/QvMark';
import { layers } from 'src/tessel/themes/layers';
import './qv-loading.css';
import { LOADING_SHAPES, polygonPath, type Detail } from './shapes';
import { mixColor, reletteredLabel, RELETTER_DURATION_MS, RELETTER_FRAME_MS } from './relettering';

const ENTRANCE_EASE = [0.22, 1, 0.36, 1] as const;
const FADE_EASE = [0.4, 0, 0.2, 1] as const;
const MORPH_EASE = [0.65, 0, 0.35, 1] as const;
const MORPH_S = 0.35;
const DETAIL_OUT_S = 0.06;
const DETAIL_IN_S = 0.1;
const LOGO_CROSSFADE_S = 0.2;
const FADE_FALLBACK_MS = 1000;

/** Dark unless the page is plainly light; before the attribute exists, the saved choice decides. */
export function loadingIsDark(): boolean {
  try {
    const attribute = document.documentElement.getAttribute('data-theme');
    if (attribute) return attribute === 'dark';
    return window.localStorage.getItem('darkmode') === 'true';
  } catch {
    return true;
  }
}

type Interpolator = (t: number) => string;
type Flubber = { interpolate: (a: [number, number][], b: [number, number][], o?: { maxSegmentLength?: number }) => Interpolator };

function DetailLayer({ details }: { details: Detail[] }) {
  return (
    <>
      {details.map((d, i) =>
        d.kind === 'dot' ? (
          <circle key={i} cx={d.points[0][0]} cy={d.points[0][1]} r={d.radius ?? 2} fill={d.color} />
        ) : (
          <polyline
            key={i}
            points={d.points.map((p) => p.join(',')).join(' ')}
            fill="none"
            stroke={d.color}
            strokeWidth={3}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        ),
      )}
    </>
  );
}

function MorphingIcon() {
  const [index, setIndex] = useState(0);
  const [detailShown, setDetailShown] = useState(true);
  const [label, setLabel] = useState(LOADING_SHAPES[0].label);
  const [showLogo, setShowLogo] = useState(true);
  const pathA = useRef<SVGPathElement>(null);
  const pathB = useRef<SVGPathElement>(null);

  useEffect(() => {
    let cancelled = false;
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const stops: Array<() => void> = [];
    const later = (ms: number) =>
      new Promise<void>((resolve) => {
        const timer = setTimeout(() => {
          timers.delete(timer);
          resolve();
        }, ms);
        timers.add(timer);
      });

    const reletter = (target: string) => {
      const start = Date.now();
      const frame = () => {
        if (cancelled) return;
        const progress = Math.min(1, (Date.now() - start) / RELETTER_DURATION_MS);
        setLabel(reletteredLabel(target, progress));
        if (progress < 1) void later(RELETTER_FRAME_MS).then(frame);
      };
      frame();
    };

    const run = async () => {
      // The morphing library is only needed once the first shape has been held.
      const flubber = (await import('flubber')) as unknown as Flubber;
      let current = 0;
      for (;;) {
        await later(LOADING_SHAPES[current].holdMs);
        if (cancelled) return;
        const next = (current + 1) % LOADING_SHAPES.length;
        const from = LOADING_SHAPES[current];
        const to = LOADING_SHAPES[next];
        setDetailShown(false);
        if (from.isLogo || to.isLogo) setShowLogo(Boolean(to.isLogo));
        reletter(to.label);
        const morphA = flubber.interpolate(from.outlines[0], to.outlines[0], { maxSegmentLength: 3 });
        const morphB = flubber.interpolate(from.outlines[1], to.outlines[1], { maxSegmentLength: 3 });
        await new Promise<void>((resolve) => {
          const controls = animate(0, 1, {
            duration: MORPH_S,
            ease: MORPH_EASE,
            onUpdate: (t) => {
              pathA.current?.setAttribute('d', morphA(t));
              pathB.current?.setAttribute('d', morphB(t));
              pathA.current?.setAttribute('fill', mixColor(from.colors[0], to.colors[0], t));
              pathB.current?.setAttribute('fill', mixColor(from.colors[1], to.colors[1], t));
            },
            onComplete: () => resolve(),
          });
          stops.push(() => {
            controls.stop();
            resolve();
          });
        });
        if (cancelled) return;
        current = next;
        setIndex(next);
        setDetailShown(true);
      }
    };
    run().catch(() => undefined);
    return () => {
      cancelled = true;
      timers.forEach(clearTimeout);
      stops.forEach((stop) => stop());
    };
  }, []);

  const shape = LOADING_SHAPES[index];
  return (
    <>
      <div className="qv-loading__icon">
        <m.div
          className="qv-loading__layer"
          animate={{ opacity: showLogo ? 1 : 0 }}
          transition={{ duration: LOGO_CROSSFADE_S }}
        >
          <QvMark size={48} />
        </m.div>
        <m.svg
          className="qv-loading__layer"
          width={48}
          height={48}
          viewBox="0 0 48 48"
          aria-hidden="true"
          animate={{ opacity: showLogo ? 0 : 1 }}
          transition={{ duration: LOGO_CROSSFADE_S }}
          initial={{ opacity: 0 }}
        >
          <path ref={pathA} d={polygonPath(shape.outlines[0])} fill={shape.colors[0]} />
          <path ref={pathB} d={polygonPath(shape.outlines[1])} fill={shape.colors[1]} />
          <AnimatePresence>
            {detailShown ? (
              <m.g
                key={index}
                initial={{ opacity: 0 }}
                animate={{ opacity: 1, transition: { duration: DETAIL_IN_S } }}
                exit={{ opacity: 0, transition: { duration: DETAIL_OUT_S } }}
              >
                <DetailLayer details={shape.details} />
              </m.g>
            ) : null}
          </AnimatePresence>
        </m.svg>
      </div>
      <div className="qv-loading__label" aria-hidden="true">
        {label}
      </div>
    </>
  );
}

export interface QvLoadingProps {
  /** Fade out, then call `onFaded`. */
  fading?: boolean;
  onFaded?: () => void;
}

/** The full-window loading screen shown over everything until the first view is ready. */
export function QvLoading({ fading = false, onFaded }: QvLoadingProps) {
  const [dark] = useState(loadingIsDark);
  const faded = useRef(false);
  const finish = useRef(onFaded);
  useEffect(() => {
    finish.current = onFaded;
  });
  const done = () => {
    if (faded.current) return;
    faded.current = true;
    finish.current?.();
  };
  useEffect(() => {
    if (!fading) return;
    // The screen must never stay up because an animation frame did not come (hidden tab).
    const timer = setTimeout(done, FADE_FALLBACK_MS);
    return () => clearTimeout(timer);
  }, [fading]);
  return (
    <LazyMotion features={domAnimation}>
      <m.div
        className="qv-loading"
        role="status"
        aria-label="Loading"
        data-fading={fading ? 'true' : 'false'}
        style={{
          position: 'fixed',
          inset: 0,
          zIndex: layers.loading,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          background: dark ? '#0d1014' : '#f7f7f8',
          color: dark ? 'rgba(255,255,255,0.82)' : 'rgba(0,0,0,0.72)',
          pointerEvents: fading ? 'none' : 'auto',
        }}
        initial={{ opacity: 1 }}
        animate={{ opacity: fading ? 0 : 1 }}
        transition={{ duration: 0.4, ease: FADE_EASE }}
        onAnimationComplete={() => {
          if (fading) done();
        }}
      >
        <m.div
          className="qv-loading__content"
          initial={{ opacity: 0, scale: 0.85 }}
          animate={{ opacity: 1, scale: 1 }}
          transition={{ duration: 0.4, ease: ENTRANCE_EASE }}
        >
          <MorphingIcon />
        </m.div>
      </m.div>
    </LazyMotion>
  );
}
