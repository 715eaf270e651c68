#!/usr/bin/env python3
"""Writes the button page's mouse pictures: res/skins/mousepic_0.svg (the mouse seen from above)
and mousepic_1.svg .. mousepic_16.svg (the same picture with physical button n lit). All share one
geometry, so each highlight lies exactly over its button. Run it after changing a shape:
    buttons/tools/mouse_pictures.py res/skins
"""
import os
import sys

W, H = 220, 340

BODY = ("M110,10 C150,10 176,28 184,74 L190,150 C196,214 190,280 166,310 "
        "C146,334 74,334 54,310 C40,292 36,270 38,248 L30,240 C16,226 14,196 18,166 "
        "C22,146 30,136 38,132 L38,120 C40,56 66,10 110,10 Z")
PALM = ("M46,140 L174,140 C182,200 180,270 160,302 C142,324 78,324 60,302 "
        "C50,288 46,270 46,250 Z")

# Physical buttons 1..16: (name, svg shape). Slot i and i + 16 are button (i mod 16) + 1.
BUTTONS = {
    1: ("left", '<path d="M104,15 C74,18 52,40 46,84 L44,128 L104,128 Z"/>'),
    2: ("right", '<path d="M116,15 C146,18 168,40 174,84 L177,128 L116,128 Z"/>'),
    3: ("wheel", '<rect x="101" y="32" width="18" height="50" rx="9"/>'),
    4: ("forward", '<rect x="21" y="150" width="14" height="30" rx="5"/>'),
    5: ("back", '<rect x="21" y="184" width="14" height="30" rx="5"/>'),
    6: ("dpi up", '<rect x="102" y="90" width="16" height="13" rx="4"/>'),
    7: ("dpi down", '<rect x="102" y="107" width="16" height="13" rx="4"/>'),
    8: ("thumb 1", '<rect x="20" y="219" width="8" height="14" rx="3"/>'),
    9: ("thumb 2", '<rect x="30" y="219" width="8" height="14" rx="3"/>'),
    10: ("thumb 3", '<rect x="21" y="236" width="8" height="12" rx="3"/>'),
    11: ("thumb 4", '<rect x="31" y="236" width="8" height="12" rx="3"/>'),
    12: ("g front", '<rect x="39" y="62" width="7" height="26" rx="3.5"/>'),
    13: ("g rear", '<rect x="38" y="92" width="7" height="26" rx="3.5"/>'),
    14: ("top", '<circle cx="110" cy="138" r="7"/>'),
    15: ("wheel up", '<path d="M101,52 L101,41 A9,9 0 0 1 119,41 L119,52 Z"/>'),
    16: ("wheel down", '<path d="M101,62 L119,62 L119,73 A9,9 0 0 1 101,73 Z"/>'),
}

BASE_BUTTON = 'fill="#262b35" stroke="#3d4452" stroke-width="1.2"'
LIT_GLOW = 'fill="none" stroke="#18c8ff" stroke-opacity="0.22" stroke-width="7" stroke-linejoin="round"'
LIT_BUTTON = 'fill="#18c8ff" fill-opacity="0.85" stroke="#9ae9ff" stroke-width="1.4"'


def with_attrs(shape, attrs):
    return shape.replace("/>", " " + attrs + "/>", 1)


def picture(lit):
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
           "<defs>",
           '<linearGradient id="shell" x1="0" y1="0" x2="1" y2="1">'
           '<stop offset="0" stop-color="#2b303a"/><stop offset="1" stop-color="#171a20"/></linearGradient>',
           '<linearGradient id="palm" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#1f232b"/><stop offset="1" stop-color="#14161b"/></linearGradient>',
           "</defs>",
           # Shadow, shell, palm rest.
           f'<path d="{BODY}" transform="translate(0,4)" fill="#000000" fill-opacity="0.35"/>',
           f'<path d="{BODY}" fill="url(#shell)" stroke="#3a4150" stroke-width="1.5"/>',
           f'<path d="{PALM}" fill="url(#palm)" stroke="#2c313c" stroke-width="1"/>',
           # Accent stripe and logo mark on the palm rest.
           '<path d="M62,292 C84,308 136,308 158,292" fill="none" stroke="#18c8ff" '
           'stroke-opacity="0.55" stroke-width="2" stroke-linecap="round"/>',
           '<path d="M104,232 L110,220 L116,232 L110,228 Z" fill="#18c8ff" fill-opacity="0.7"/>',
           # Thumb rest panel behind the side buttons.
           '<path d="M18,146 C24,140 34,140 40,144 L42,252 C36,258 24,258 18,250 Z" '
           'fill="#1a1d23" stroke="#2c313c" stroke-width="1"/>']
    for n, (_, shape) in sorted(BUTTONS.items()):
        if n in (15, 16):
            continue  # wheel halves are drawn only when lit
        out.append(with_attrs(shape, BASE_BUTTON))
    # Wheel ribs.
    for y in range(38, 80, 5):
        out.append(f'<line x1="104" y1="{y}" x2="116" y2="{y}" stroke="#4a5262" stroke-width="1"/>')
    if lit:
        shape = BUTTONS[lit][1]
        out.append(with_attrs(shape, LIT_GLOW))
        out.append(with_attrs(shape, LIT_BUTTON))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "res/skins"
    for n in range(0, 17):
        with open(os.path.join(target, f"mousepic_{n}.svg"), "w") as f:
            f.write(picture(n))


if __name__ == "__main__":
    main()
