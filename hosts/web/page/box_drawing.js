// Box-drawing glyphs as rectangles, so no font decides their shape: a line
// runs through the cell's centre, and an arm from the centre to the cell's
// edge on each side the glyph names and nowhere else. A double arm is two
// lines a fixed gap either side of the centre; where lines meet they join
// as the glyph shows, an outer line turning to the outer line, an inner one
// stopping at the line across it.

// Each glyph as the weight of its arms (0 none, 1 single, 2 double): left,
// right, up, down.
// prettier-ignore
export const BOX_ARMS = Object.freeze({
  0x2500: '1100', 0x2502: '0011', 0x250c: '0101', 0x2510: '1001', 0x2514: '0110',
  0x2518: '1010', 0x251c: '0111', 0x2524: '1011', 0x252c: '1101', 0x2534: '1110',
  0x253c: '1111', 0x2550: '2200', 0x2551: '0022', 0x2552: '0201', 0x2553: '0102',
  0x2554: '0202', 0x2555: '2001', 0x2556: '1002', 0x2557: '2002', 0x2558: '0210',
  0x2559: '0120', 0x255a: '0220', 0x255b: '2010', 0x255c: '1020', 0x255d: '2020',
  0x255e: '0211', 0x255f: '0122', 0x2560: '0222', 0x2561: '2011', 0x2562: '1022',
  0x2563: '2022', 0x2564: '2201', 0x2565: '1102', 0x2566: '2202', 0x2567: '2210',
  0x2568: '1120', 0x2569: '2220', 0x256a: '2211', 0x256b: '1122', 0x256c: '2222',
});

// The lines' thickness in a cell `width` pixels wide.
export const boxThickness = (width) => Math.max(1, Math.round(width / 8));

// The rectangles ([x, y, width, height]) of the glyph whose arms are
// `arms`, in a cell of `width` by `height` pixels.
export function boxRectangles(arms, width, height) {
  const t = boxThickness(width);
  const [left, right, up, down] = [...arms].map(Number);
  // The centre line's first pixel on each axis.
  const cx = Math.floor((width - t) / 2);
  const cy = Math.floor((height - t) / 2);
  // The offsets from the centre of the lines across each axis.
  const offsets = (a, b) => (Math.max(a, b) === 2 ? [-t, t] : [0]);
  const across = offsets(left, right); // the horizontal lines' offsets in y
  const upright = offsets(up, down); // the vertical lines' offsets in x
  const hasUpright = up > 0 || down > 0;
  const hasAcross = left > 0 || right > 0;

  // Where a line meets the lines across it: at the near one where an arm
  // lies on its own side of them (or arms on both sides, for a centre
  // line), else at the far one, turning the corner.
  const meets = (offset, before, after) =>
    offset < 0 ? before > 0 : offset > 0 ? after > 0 : before > 0 && after > 0;

  const rectangles = [];
  for (const o of across) {
    const y = cy + o;
    if (!hasUpright) {
      if (left) rectangles.push([0, y, cx + t, t]);
      if (right) rectangles.push([cx, y, width - cx, t]);
      continue;
    }
    const near = meets(o, up, down);
    if (left) rectangles.push([0, y, cx + (near ? upright[0] : upright.at(-1)) + t, t]);
    if (right) {
      const from = cx + (near ? upright.at(-1) : upright[0]);
      rectangles.push([from, y, width - from, t]);
    }
  }
  for (const p of upright) {
    const x = cx + p;
    if (!hasAcross) {
      if (up) rectangles.push([x, 0, t, cy + t]);
      if (down) rectangles.push([x, cy, t, height - cy]);
      continue;
    }
    const near = meets(p, left, right);
    if (up) rectangles.push([x, 0, t, cy + (near ? across[0] : across.at(-1)) + t]);
    if (down) {
      const from = cy + (near ? across.at(-1) : across[0]);
      rectangles.push([x, from, t, height - from]);
    }
  }
  return rectangles;
}
