#!/usr/bin/env python3
"""Draws the game's icons (a rolling cube on a sky gradient) as PNG files into a folder.

Standard library only: shapes are filled by their signed distance, which also smooths their
edges, and written with zlib. Usage: make_icons.py OUT_DIR
"""
import math
import os
import struct
import sys
import zlib

SKY_TOP = (0.40, 0.66, 0.98)
SKY_BOTTOM = (0.74, 0.90, 1.00)
TOP = (1.00, 0.83, 0.33)
LEFT = (0.98, 0.58, 0.22)
RIGHT = (0.86, 0.40, 0.16)
MARK = (1.00, 1.00, 1.00)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def polygon_distance(px, py, points):
    """Signed distance to a convex polygon given clockwise in image coordinates: < 0 inside."""
    d = -1e9
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        # Outward normal of a clockwise edge (y down).
        nx, ny = ey / length, -ex / length
        d = max(d, (px - ax) * nx + (py - ay) * ny)
    return d


def rounded_square_distance(px, py, size, radius):
    h = size / 2
    qx = abs(px - h) - (h - radius)
    qy = abs(py - h) - (h - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def draw(size, maskable):
    # Cube faces of an isometric cube centred in the icon; a maskable icon keeps its picture
    # inside the central 80% circle.
    scale = size * (0.26 if maskable else 0.33)
    cx, cy = size / 2, size / 2 + scale * 0.08
    dx, dy = scale * math.cos(math.radians(30)), scale * 0.5
    top = [(cx, cy - 2 * dy), (cx + dx, cy - dy), (cx, cy), (cx - dx, cy - dy)]
    left = [(cx - dx, cy - dy), (cx, cy), (cx, cy + scale), (cx - dx, cy - dy + scale)]
    right = [(cx, cy), (cx + dx, cy - dy), (cx + dx, cy - dy + scale), (cx, cy + scale)]
    # A light mark on the top face, as the game's goal wears.
    mark = [((x - cx) * 0.34 + cx, (y - (cy - dy)) * 0.34 + cy - dy) for x, y in top]
    faces = []
    for points, face in [(top, TOP), (left, LEFT), (right, RIGHT), (mark, MARK)]:
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        faces.append((points, face, min(xs) - 1, max(xs) + 1, min(ys) - 1, max(ys) + 1))
    corner = 0 if maskable else size * 0.2
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            colour = mix(SKY_TOP, SKY_BOTTOM, py / size)
            for points, face, x0, x1, y0, y1 in faces:
                if px < x0 or px > x1 or py < y0 or py > y1:
                    continue
                coverage = min(max(0.5 - polygon_distance(px, py, points), 0.0), 1.0)
                if coverage > 0:
                    colour = mix(colour, face, coverage)
            alpha = 1.0
            if corner:
                alpha = min(max(0.5 - rounded_square_distance(px, py, size, corner), 0.0), 1.0)
            row += bytes(int(round(c * 255)) for c in colour) + bytes([int(round(alpha * 255))])
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(b''.join(rows), 9)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', data) +
                chunk(b'IEND', b''))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, size, maskable in [('icon-180.png', 180, False), ('icon-192.png', 192, False),
                                 ('icon-512.png', 512, False),
                                 ('icon-maskable-512.png', 512, True)]:
        write_png(os.path.join(out, name), size, draw(size, maskable))


if __name__ == '__main__':
    main()
