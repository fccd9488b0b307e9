// Artwork of the loading screen: each shape has two main outlines that morph into the next
// shape's, and a detail layer that fades. Outlines are polygons so any two can be morphed.

export type Point = [number, number];

export interface Detail {
  kind: 'line' | 'dot';
  points: Point[];
  color: string;
  radius?: number;
}

export interface LoadingShape {
  label: string;
  colors: [string, string];
  outlines: [Point[], Point[]];
  details: Detail[];
  holdMs: number;
  isLogo?: boolean;
}

function circle(cx: number, cy: number, r: number, steps = 36): Point[] {
  return Array.from({ length: steps }, (_, i) => {
    const a = (i / steps) * Math.PI * 2 - Math.PI / 2;
    return [cx + r * Math.cos(a), cy + r * Math.sin(a)] as Point;
  });
}

function roundedRect(x: number, y: number, w: number, h: number, r: number, steps = 6): Point[] {
  const points: Point[] = [];
  const corners: Array<[number, number, number]> = [
    [x + w - r, y + r, -Math.PI / 2],
    [x + w - r, y + h - r, 0],
    [x + r, y + h - r, Math.PI / 2],
    [x + r, y + r, Math.PI],
  ];
  for (const [cx, cy, start] of corners) {
    for (let i = 0; i <= steps; i += 1) {
      const a = start + (i / steps) * (Math.PI / 2);
      points.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
    }
  }
  return points;
}

/** A rounded bubble with a tail on its bottom edge, as one outline. */
function speechBubble(): Point[] {
  const body = roundedRect(4, 6, 32, 24, 7);
  // The first two corners end on the bottom edge; the tail goes in before the third.
  return [...body.slice(0, 14), [18, 30], [10, 37], [13, 30], ...body.slice(14)];
}

const WHITE = '#ffffff';

export const LOGO_HOLD_MS = 1000;
export const SHAPE_HOLD_MS = 600;

export const LOADING_SHAPES: LoadingShape[] = [
  {
    label: 'Quorvane',
    colors: ['#1b79df', '#1b79df'],
    outlines: [circle(24, 24, 20), circle(24, 24, 8)],
    details: [],
    holdMs: LOGO_HOLD_MS,
    isLogo: true,
  },
  {
    label: 'Tasks',
    colors: ['#FCB504', '#FDD36B'],
    outlines: [roundedRect(8, 10, 32, 32, 6), roundedRect(17, 6, 14, 8, 3)],
    details: [{ kind: 'line', points: [[16, 27], [22, 33], [33, 21]], color: WHITE }],
    holdMs: SHAPE_HOLD_MS,
  },
  {
    label: 'Docs',
    colors: ['#0AC9EF', '#7BE1F6'],
    outlines: [
      [[10, 6], [30, 6], [38, 14], [38, 42], [10, 42]],
      [[30, 6], [38, 14], [30, 14]],
    ],
    details: [
      { kind: 'line', points: [[16, 22], [32, 22]], color: WHITE },
      { kind: 'line', points: [[16, 28], [32, 28]], color: WHITE },
      { kind: 'line', points: [[16, 34], [26, 34]], color: WHITE },
    ],
    holdMs: SHAPE_HOLD_MS,
  },
  {
    label: 'Chats',
    colors: ['#05D6A2', '#7DEAC9'],
    outlines: [
      speechBubble(),
      roundedRect(24, 22, 20, 16, 6),
    ],
    details: [
      { kind: 'dot', points: [[13, 18]], color: WHITE, radius: 2 },
      { kind: 'dot', points: [[20, 18]], color: WHITE, radius: 2 },
      { kind: 'dot', points: [[27, 18]], color: WHITE, radius: 2 },
    ],
    holdMs: SHAPE_HOLD_MS,
  },
  {
    label: 'Files',
    colors: ['#FD3F67', '#FE8DA5'],
    outlines: [
      [[6, 10], [19, 10], [23, 14], [42, 14], [42, 38], [6, 38]],
      [[6, 19], [42, 19], [42, 38], [6, 38]],
    ],
    details: [{ kind: 'line', points: [[12, 31], [22, 31]], color: WHITE }],
    holdMs: SHAPE_HOLD_MS,
  },
  {
    label: 'Meets',
    colors: ['#0AC9EF', '#7BE1F6'],
    outlines: [roundedRect(4, 13, 28, 22, 6), [[32, 21], [44, 14], [44, 34], [32, 27]]],
    details: [{ kind: 'dot', points: [[18, 24]], color: WHITE, radius: 4 }],
    holdMs: SHAPE_HOLD_MS,
  },
  {
    label: 'AI',
    colors: ['#FCB504', '#FD3F67'],
    outlines: [circle(15, 15, 8), circle(33, 15, 8)],
    details: [
      { kind: 'dot', points: [[15, 33]], color: '#05D6A2', radius: 8 },
      { kind: 'dot', points: [[33, 33]], color: '#0AC9EF', radius: 8 },
    ],
    holdMs: SHAPE_HOLD_MS,
  },
];

export function polygonPath(points: Point[]): string {
  return `M${points.map(([x, y]) => `${x.toFixed(2)},${y.toFixed(2)}`).join('L')}Z`;
}
