#!/usr/bin/env python3
"""Writes the first-run guide's pictures (resources/images/guides*.svg) and its start button: four pages
for the 480-point screen (320 x 500, the top 20 points lie under the status bar) and four "-568h" pages
for the tall screen (320 x 588). Drawn for this project; run it again after changing a page."""

import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")
FONT = "Noto Sans CJK SC, sans-serif"
GREEN = "#5fae31"
DARK = "#2f6410"

PAGES = [
    ("一键叫车", "说出目的地，附近司机马上知道"),
    ("语音叫车", "按住说话，不用打字也能叫车"),
    ("随时沟通", "文字、语音、图片，和司机直接聊"),
    ("开始出行", "岚途打车，陪你一路到达"),
]


def taxi(cx, cy):
    return f"""
  <g transform="translate({cx - 80},{cy - 40})">
    <path d="M80 -10 l-17 -27 a20 20 0 1 1 34 0 z" fill="{GREEN}"/>
    <circle cx="80" cy="-52" r="7.5" fill="#ffffff"/>
    <rect x="58" y="4" width="46" height="14" rx="4" fill="{DARK}"/>
    <text x="81" y="15" font-family="{FONT}" font-size="10" font-weight="bold" fill="#ffffff" text-anchor="middle">TAXI</text>
    <path d="M20 40 q6 -22 28 -22 h64 q22 0 28 22 z" fill="#f6c431"/>
    <rect x="4" y="38" width="152" height="38" rx="12" fill="#f6c431"/>
    <path d="M40 38 q5 -14 16 -14 h48 q11 0 16 14 z" fill="#cfe9f7"/>
    <rect x="8" y="48" width="18" height="9" rx="4" fill="#fff7d6"/>
    <rect x="134" y="48" width="18" height="9" rx="4" fill="#fff7d6"/>
    <rect x="4" y="60" width="152" height="5" fill="#e0a91e"/>
    <circle cx="40" cy="78" r="15" fill="#3b3b3b"/><circle cx="40" cy="78" r="6" fill="#bdbdbd"/>
    <circle cx="120" cy="78" r="15" fill="#3b3b3b"/><circle cx="120" cy="78" r="6" fill="#bdbdbd"/>
  </g>"""


def microphone(cx, cy):
    return f"""
  <g transform="translate({cx},{cy})">
    <circle r="78" fill="#ffffff" opacity="0.85"/>
    <circle r="62" fill="{GREEN}"/>
    <rect x="-16" y="-40" width="32" height="52" rx="16" fill="#ffffff"/>
    <path d="M-28 0 a28 28 0 0 0 56 0" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>
    <rect x="-3" y="28" width="6" height="14" fill="#ffffff"/>
    <rect x="-16" y="40" width="32" height="6" rx="3" fill="#ffffff"/>
    <path d="M92 -30 a44 44 0 0 1 0 60" fill="none" stroke="{GREEN}" stroke-width="6" stroke-linecap="round"/>
    <path d="M110 -46 a66 66 0 0 1 0 92" fill="none" stroke="{GREEN}" stroke-width="6" stroke-linecap="round" opacity="0.5"/>
    <path d="M-92 -30 a44 44 0 0 0 0 60" fill="none" stroke="{GREEN}" stroke-width="6" stroke-linecap="round"/>
    <path d="M-110 -46 a66 66 0 0 0 0 92" fill="none" stroke="{GREEN}" stroke-width="6" stroke-linecap="round" opacity="0.5"/>
  </g>"""


def chat(cx, cy):
    return f"""
  <g transform="translate({cx},{cy})">
    <path d="M-110 -70 h120 a16 16 0 0 1 16 16 v44 a16 16 0 0 1 -16 16 h-86 l-22 20 v-20 h-12 a16 16 0 0 1 -16 -16 v-44 a16 16 0 0 1 16 -16 z" fill="#ffffff" stroke="#d5d5d0" stroke-width="2"/>
    <rect x="-96" y="-50" width="92" height="8" rx="4" fill="#c9c9c4"/>
    <rect x="-96" y="-32" width="64" height="8" rx="4" fill="#c9c9c4"/>
    <path d="M-14 6 h112 a16 16 0 0 1 16 16 v44 a16 16 0 0 1 -16 16 h-12 v20 l-22 -20 h-78 a16 16 0 0 1 -16 -16 v-44 a16 16 0 0 1 16 -16 z" fill="{GREEN}"/>
    <path d="M6 40 q8 -12 16 0 q8 12 16 0 q8 -12 16 0 q8 12 16 0" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>
    <rect x="-118" y="34" width="70" height="52" rx="8" fill="#ffffff" stroke="#d5d5d0" stroke-width="2"/>
    <path d="M-112 78 l18 -22 l14 14 l10 -8 l16 16 z" fill="#8cc86a"/>
    <circle cx="-66" cy="48" r="6" fill="#f6c431"/>
  </g>"""


def arrival(cx, cy):
    return f"""
  <g transform="translate({cx},{cy})">
    <circle r="78" fill="#ffffff" opacity="0.85"/>
    <circle r="62" fill="{GREEN}"/>
    <path d="M-28 2 l20 20 l38 -42" fill="none" stroke="#ffffff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>
    {"".join(star(x, 96) for x in (-52, -26, 0, 26, 52))}
  </g>"""


def star(x, y):
    return (f'<path transform="translate({x},{y}) scale(0.55)" d="M0 -20 L5.9 -8.1 L19 -6.2 L9.5 3.1 L11.8 16.2 '
            f'L0 10 L-11.8 16.2 L-9.5 3.1 L-19 -6.2 L-5.9 -8.1 Z" fill="#f6c431"/>')


def dots(current, y):
    return "".join(
        f'<circle cx="{139 + i * 14}" cy="{y}" r="4" fill="{GREEN if i == current else "#c9c9c4"}"/>' for i in range(4))


def page(index, tall):
    height = 588 if tall else 500
    art_y, title_y, text_y, dots_y = (175, 300, 332, 560) if tall else (150, 268, 298, 478)
    title, text = PAGES[index]
    drawing = [taxi, microphone, chat, arrival][index](160, art_y)
    art = f"""
  <g transform="translate(160,{art_y}) scale(0.8) translate(-160,{-art_y})">{drawing}
  </g>"""
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="320" height="{height}" viewBox="0 0 320 {height}">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#e4f4d6"/>
      <stop offset="0.6" stop-color="#f7fbf2"/>
      <stop offset="1" stop-color="#ffffff"/>
    </linearGradient>
  </defs>
  <rect width="320" height="{height}" fill="url(#sky)"/>{art}
  <text x="160" y="{title_y}" font-family="{FONT}" font-size="26" font-weight="bold" fill="{DARK}" text-anchor="middle">{title}</text>
  <text x="160" y="{text_y}" font-family="{FONT}" font-size="14" fill="#6d7a63" text-anchor="middle">{text}</text>
  {dots(index, dots_y)}
</svg>
"""


def button(pressed):
    top, bottom = ("#4f9a24", "#3d7f19") if pressed else ("#7ccb45", "#4f9a24")
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="117" height="36" viewBox="0 0 117 36">
  <defs>
    <linearGradient id="fill" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{top}"/>
      <stop offset="1" stop-color="{bottom}"/>
    </linearGradient>
  </defs>
  <rect x="0.5" y="0.5" width="116" height="35" rx="17.5" fill="url(#fill)" stroke="{DARK}" stroke-width="1"/>
  <text x="58.5" y="23.5" font-family="{FONT}" font-size="16" font-weight="bold" fill="#ffffff" text-anchor="middle">开始使用</text>
</svg>
"""


def write(name, text):
    path = os.path.join(FOLDER, name + ".svg")
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    print(os.path.relpath(path))


def main():
    for index in range(4):
        write(f"guides{index + 1}", page(index, tall=False))
        write(f"guides{index + 1}-568h", page(index, tall=True))
    write("guides4_btn_normal", button(pressed=False))
    write("guides4_btn_press", button(pressed=True))


if __name__ == "__main__":
    main()
