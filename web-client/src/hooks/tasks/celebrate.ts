import { chime } from 'src/js/sounds';

let lastPointer: { x: number; y: number } | null = null;
let tracking = false;

/** Remembers where the pointer last was, so a burst starts where the user acted. */
export function trackPointer(): void {
  if (tracking || typeof window === 'undefined') return;
  tracking = true;
  window.addEventListener('pointerdown', (e) => (lastPointer = { x: e.clientX, y: e.clientY }), { passive: true, capture: true });
  window.addEventListener('pointerup', (e) => (lastPointer = { x: e.clientX, y: e.clientY }), { passive: true, capture: true });
}

const COLORS = ['#f94144', '#f8961e', '#f9c74f', '#90be6d', '#43aa8b', '#577590'];

/** A short burst of confetti and the chime. */
export function celebrate(): void {
  if (typeof document === 'undefined') return;
  const x = lastPointer?.x ?? window.innerWidth / 2;
  const y = lastPointer?.y ?? window.innerHeight / 2;
  const layer = document.createElement('div');
  layer.className = 'qv-celebration';
  layer.setAttribute('data-testid', 'task-celebration');
  layer.style.cssText = `position:fixed;left:${x}px;top:${y}px;pointer-events:none;z-index:9999`;
  for (let i = 0; i < 24; i += 1) {
    const bit = document.createElement('span');
    const angle = (i / 24) * Math.PI * 2;
    const distance = 60 + Math.random() * 60;
    bit.style.cssText = `position:absolute;width:6px;height:10px;background:${COLORS[i % COLORS.length]};border-radius:2px;transition:transform 700ms ease-out,opacity 700ms ease-in`;
    layer.appendChild(bit);
    requestAnimationFrame(() => {
      bit.style.transform = `translate(${Math.cos(angle) * distance}px, ${Math.sin(angle) * distance}px) rotate(${angle * 3}rad)`;
      bit.style.opacity = '0';
    });
  }
  document.body.appendChild(layer);
  window.setTimeout(() => layer.remove(), 900);
  try {
    chime();
  } catch {
    // Sound is decoration only.
  }
}
