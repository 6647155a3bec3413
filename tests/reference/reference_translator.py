#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A second, independent implementation of Sorelume's translation rules.

It reads the same three data files as the program (KIGOU1.DIC, KIGOU2.DIC,
kanjcodg.tbl), translates each line of a corpus into the cell stream exactly
as the translation driver does, with the engine state carried over from one
conversion to the next as in the window, and compares the cells with those
that `sorelume-cli --view cells` prints.  Any difference fails.

Usage:
  reference_translator.py --cli PATH --data DIR --corpus FILE [--max-report N]
  reference_translator.py --data DIR --print TEXT...   (cells of the reference)

Standard library only.
"""

import argparse
import os
import subprocess
import sys
import unicodedata

# ---------------------------------------------------------------------------
# Characters (code page 932 byte strings)


def sj(text):
    return text.encode('cp932')


FW_SPACE = sj('　')
CR = b'\r'
LF = b'\n'
FF = b'\x0c'
LINE_END_CODE = b'\x98\x9e'
PAGE_CODE = sj('㌻')

KATA_IND = b'*k'
CONTROL_DOTS = (0x88, 0x89, 0x8A, 0x8C, 0x98, 0xC8)


def is_lead(b):
    return 0x80 <= b <= 0x9F or 0xE0 <= b <= 0xFF


def is_single(ch):
    """A one-byte character (an empty slot is no character)."""
    return len(ch) == 1


def code16(ch):
    b0 = ch[0] if len(ch) > 0 else 0
    b1 = ch[1] if len(ch) > 1 else 0
    return (b0 << 8) | b1


def with_mark(ch, mark):
    """The kana ch (Shift-JIS) joined with a combining voiced or semi-voiced
    mark, by Unicode composition; None when no single character of code
    page 932 results."""
    try:
        joined = unicodedata.normalize('NFC', ch.decode('cp932') + mark)
        return sj(joined) if len(joined) == 1 else None
    except UnicodeError:
        return None


def from16(v):
    v &= 0xFFFF
    return bytes([v >> 8, v & 0xFF])


def sjis_to_jis(b0, b1):
    """Standard Shift-JIS to JIS X 0208 arithmetic; 0 when not valid."""
    if b0 >= 0xF0:
        return 0
    if not (0x81 <= b0 <= 0x9F or 0xE0 <= b0 <= 0xEF):
        return 0
    if not (0x40 <= b1 <= 0x7E or 0x80 <= b1 <= 0xFC):
        return 0
    r0 = (b0 - 0x81) * 2 if b0 <= 0x9F else (b0 - 0xC1) * 2
    if b1 >= 0x9F:
        row = r0 + 2
        col = b1 - 0x9E
    else:
        row = r0 + 1
        col = b1 - 0x3F if b1 < 0x7F else b1 - 0x40
    return ((row + 0x20) << 8) | (col + 0x20)


def jis_index(ch):
    if len(ch) == 0:
        return 0
    b0 = ch[0]
    if b0 < 0x80 or 0xA1 <= b0 <= 0xDF:
        return b0
    b1 = ch[1] if len(ch) > 1 else 0
    j = sjis_to_jis(b0, b1)
    if j < 0x2121:
        return 0
    r = (j >> 8) - 0x20
    c = (j & 0xFF) - 0x20
    return (r - 1) * 94 + (c - 1) + 256


def hex_digit_value(b):
    if 0x30 <= b <= 0x39:
        return b - 0x30
    if 0x41 <= b <= 0x46:
        return b - 0x41 + 10
    if 0x61 <= b <= 0x66:
        return b - 0x61 + 10
    return 0


def hex_text_value(text):
    v = 0
    for b in text:
        if b == 0:
            break
        v = v * 16 + hex_digit_value(b)
    return v


def upper_is_hex(ch):
    if not ch:
        return False
    b = ch[0]
    if 0x61 <= b <= 0x7A:
        b -= 0x20
    return 0x30 <= b <= 0x39 or 0x41 <= b <= 0x46


# Half-width to full-width pairing of code page 932.
_FULL_SPECIAL = {
    0x22: '”', 0x27: '’', 0x5C: '￥', 0x7E: '￣', 0x2D: '－', 0x60: '｀',
    0xA1: '。', 0xA2: '「', 0xA3: '」', 0xA4: '、', 0xA5: '・',
    0xB0: 'ー', 0xDE: '゛', 0xDF: '゜',
}
_HALF_KANA = 'ｦｧｨｩｪｫｬｭｮｯ'  # 0xA6..0xAF
_FULL_KANA = 'ヲァィゥェォャュョッ'
_HALF_KANA2 = 'ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ'  # 0xB1..0xDD
_FULL_KANA2 = 'アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン'


def full_width(ch):
    """The full-width form of a single-byte character, or None (control
    characters and DEL have none)."""
    b = ch[0]
    if b in _FULL_SPECIAL:
        return sj(_FULL_SPECIAL[b])
    if 0x21 <= b <= 0x7E:
        return sj(chr(b + 0xFEE0))
    if 0xA6 <= b <= 0xAF:
        return sj(_FULL_KANA[b - 0xA6])
    if 0xB1 <= b <= 0xDD:
        return sj(_FULL_KANA2[b - 0xB1])
    return None


# ---------------------------------------------------------------------------
# Data files


class Dictionary:
    def __init__(self, folder):
        with open(os.path.join(folder, 'KIGOU1.DIC'), 'rb') as f:
            k1 = f.read()
        k1 = k1[:2170] + bytes(max(0, 2170 - len(k1)))
        self.sec1 = []
        for i in range(90):
            rec = k1[i * 4:i * 4 + 4]
            self.sec1.append((rec[0] | rec[1] << 8, rec[2] | rec[3] << 8))
        self.sec2 = [None] + [k1[360 + i * 2:362 + i * 2] for i in range(56)]
        self.sec4 = [k1[634 + i * 2:636 + i * 2] for i in range(256)]
        with open(os.path.join(folder, 'KIGOU2.DIC'), 'rb') as f:
            lines = f.read().split(b'\n')
        words = []
        for i in range(201):
            line = lines[i] if i < len(lines) else b''
            if line.endswith(b'\r'):
                line = line[:-1]
            sp = line.find(b' ')
            w = line if sp < 0 else line[:sp]
            words.append(w[:10] if i < 108 else w[:16])
        self.list1 = [b''] + words[:108]
        self.list2 = [b''] + words[108:201]
        with open(os.path.join(folder, 'kanjcodg.tbl'), 'rb') as f:
            kt = f.read()
        self.kanji = [b'']
        for i in range(0, len(kt), 3):
            rec = (kt[i:i + 3] + b'\0\0\0')[:3]
            self.kanji.append(rec.split(b'\0')[0])
        self.kanji = self.kanji[:6900]

    def dot_lookup(self, ch):
        k = code16(ch)
        if k <= 0x825E:
            key = (k + 0x7F7C) & 0xFFFF
        elif k <= 0x839D:
            key = (k + 0x7F7B) & 0xFFFF
        elif k <= 0x83BD:
            return self._sec2(k - 0x839E)
        elif k <= 0x83DD:
            return self._sec2(k - 0x83BE)
        else:
            return 0xFF
        for rk, rv in self.sec1:
            if rk == key:
                return rv
        return 0xFF

    def _sec2(self, n):
        if n < 1 or n > 56:
            return 0xFF  # code 0x839E / 0x83BE: no record 0
        return hex_text_value(self.sec2[n])


# ---------------------------------------------------------------------------
# Fixed characters

C = {name: sj(name) for name in [
    'ー', '’', '“', '”', '？', '｀', '．', '，', '←', '→', '、', '。', '・',
    '：', '；', '！', '＋', '－', '±', '‥', '…', '％', '‰', '）', '（', '」',
    '「', '＆', '´', '〟', '〇', 'Ｖ', '゛', 'ウ', 'ヴ', 'ヵ', 'ヶ',
    'ァ', 'ィ', 'ェ', 'ォ', 'ャ', 'ュ', 'ョ', 'ゐ', 'ゑ', 'わ', 'を',
]}

NUMERALS = {sj(k): v for k, v in [
    ('〇', 0x26), ('一', 0x40), ('二', 0x60), ('三', 0x44), ('四', 0x46),
    ('五', 0x42), ('六', 0x64), ('七', 0x66), ('八', 0x62), ('九', 0x24)]}

V_SMALL = {sj(k): v for k, v in [
    ('ぁ', (0x23, 0x51)), ('ぃ', (0x23, 0x71)), ('ぇ', (0x23, 0x75)),
    ('ぉ', (0x23, 0x35)), ('ゃ', (0x07, 0x14)), ('ゅ', (0x07, 0x15)),
    ('ょ', (0x07, 0x16))]}

VU_SMALL = {sj(k): v for k, v in [
    ('ァ', (0x23, 0x51)), ('ィ', (0x23, 0x71)), ('ェ', (0x23, 0x75)),
    ('ォ', (0x23, 0x35)), ('ャ', (0x07, 0x14)), ('ュ', (0x07, 0x15)),
    ('ョ', (0x07, 0x16))]}

AT_COMMANDS = {
    ord('#'): ([0x80], 'N'), ord("'"): ([0x10], 'T'),
    ord('+'): ([0x10, 0x21], None), ord('-'): ([0x10, 0x12], None),
    ord(':'): ([0x02, 0x20], None), ord('@'): ([0x17, 0x17], None),
    ord('a'): ([0x17, 0x04], None), ord('b'): ([0x17, 0x02], None),
    ord('c'): ([0x17, 0x01], None), ord('k'): ([0x17, 0x06], None),
    ord('l'): ([0x17, 0x05], None), ord('m'): ([0x17, 0x03], None),
    ord('n'): ([0x17, 0x07], None), ord('r'): ([0x17, 0x10], None),
    ord('w'): ([0x17, 0x16], None), ord('x'): ([0x17, 0x14], None),
    ord('y'): ([0x17, 0x11], None), ord('z'): ([0x17, 0x15], None),
    ord('~'): ([0x04, 0x44], None),
}

SMALL_KANA = set(sj(c) for c in 'ぁぃぅぇぉゃゅょゎ')
VOICED_KANA = set(sj(c) for c in 'がぎぐげござじずぜぞだぢづでどばびぶべぼ')
SEMI_KANA = set(sj(c) for c in 'ぱぴぷぺぽ')
BLANK_AFTER_NUMBER = set(sj(c) for c in 'あいうえおらりるれろ')

_SPECIAL = {
    'ぁ': 'く か 21, す さ 21, つ た 21, ふ は 21, ぐ か 23, ず さ 23, づ た 23',
    'ぃ': 'う い 21, く き 21, す し 04, つ ち 21, て ち 04, ぬ に 04, ふ ひ 21, '
          'ぐ き 23, ず し 06, で ち 06, づ ち 23',
    'ぅ': 'と つ 21, ど つ 23',
    'ぇ': 'い え 04, う え 21, き け 04, く け 21, し せ 04, す せ 21, ち て 04, '
          'つ て 21, に ね 04, ひ へ 04, ふ へ 21, み め 04, り れ 04, ぎ け 06, '
          'ぐ け 23, じ せ 06, ず せ 23, ぢ て 06, づ て 23, び へ 06, ぴ へ 05',
    'ぉ': 'う お 21, く こ 21, す そ 21, つ と 21, ふ ほ 21, ぐ こ 23, ず そ 23, '
          'づ と 23',
}
SPECIAL_SOUNDS = {}
for _small, _rows in _SPECIAL.items():
    for _row in _rows.split(','):
        _cur, _kana, _pre = _row.split()
        SPECIAL_SOUNDS[(sj(_cur), sj(_small))] = (int(_pre, 16), sj(_kana))

_CONTRACTED = {
    'き': (0x04, 'かくこ'), 'し': (0x04, 'さすそ'), 'ち': (0x04, 'たつと'),
    'に': (0x04, 'なぬの'), 'ひ': (0x04, 'はふほ'), 'み': (0x04, 'まむも'),
    'り': (0x04, 'らるろ'), 'ぎ': (0x06, 'かくこ'), 'じ': (0x06, 'さすそ'),
    'ぢ': (0x06, 'たつと'), 'び': (0x06, 'はふほ'), 'ぴ': (0x05, 'はふほ'),
    'ふ': (0x05, 'やゆよ'),
}
CONTRACTED = {}
for _cur, (_pre, _kanas) in _CONTRACTED.items():
    for _small, _kana in zip('ゃゅょ', _kanas):
        CONTRACTED[(sj(_cur), sj(_small))] = (_pre, sj(_kana))
CONTRACTED[(sj('て'), sj('ゅ'))] = (0x05, sj('つ'))
CONTRACTED[(sj('で'), sj('ゅ'))] = (0x07, sj('つ'))
CONTRACTED[(sj('ふ'), sj('ゅ'))] = (0x05, sj('ゆ'))
SMALL_YAYUYO = set(sj(c) for c in 'ゃゅょ')
SMALL_VOWELS = set(sj(c) for c in 'ぁぃぅぇぉ')


def to_hiragana(ch):
    if len(ch) == 2 and ch[0] == 0x83:
        b = ch[1]
        return bytes([0x82, (b + 0x5F if b < 0x80 else b + 0x5E) & 0xFF])
    return ch


# ---------------------------------------------------------------------------
# Engine


class Engine:
    def __init__(self, dictionary):
        self.d = dictionary
        # State kept from one conversion to the next.
        self.capital = ' '
        self.quotation = ' '
        self.passage = ' '
        self.pairing = 0
        self.last_blank = 0
        self.numeral_kind = ' '
        self.messages = []
        # Per conversion.
        self.mode = ' '
        self.slash = 0
        self.bracket = 0
        self.la = 0
        self.cells = []
        self.pending = ''

    # -- cell stream ------------------------------------------------------
    def add(self, code, cls, dot):
        assert len(code) == 2, code
        self.cells.append((dot & 0xFF, cls, bytes(code)))

    def blank(self):
        self.add(b'*b', 'N', 0)

    def separating_blank(self):
        self.blank()
        self.mode = 'H'

    def trailing_blank_removal(self):
        if self.cells:
            self.mode = 'H'
            if self.cells[-1][2] == b'*b':
                self.cells.pop()

    def close_katakana(self):
        self.add(KATA_IND, 'H', 0x30)

    # -- input reading ----------------------------------------------------
    def read(self, slot_value):
        """Reads one character for a slot that holds slot_value."""
        if slot_value == b'':
            return b''
        data = self.buf
        b = data[self.rp] if self.rp < len(data) else 0
        self.rp += 1
        if b == 0x09:
            b = data[self.rp] if self.rp < len(data) else 0
            self.rp += 1
        if b == 0:
            return b''
        if is_lead(b):
            b1 = data[self.rp] if self.rp < len(data) else 0
            self.rp += 1
            if b1 == 0:
                return b''  # a lone lead byte at the end is dropped
            return bytes([b, b1])
        return bytes([b])

    # -- driver -----------------------------------------------------------
    def translate(self, text):
        self.slash = 0
        self.bracket = 0
        self.la = 0
        self.cells = []
        self.mode = ' '
        pos = 1
        self.buf = text + b'\0\0\0\0'
        self.rp = 0
        w = [b'x', b'x', b'x']  # current, next, next-but-one: not empty
        w[0] = self.read(w[0])
        w[1] = self.read(w[1])
        w[2] = self.read(w[2])
        self.w = w
        step = 3
        while True:
            if step == 3:
                if w[0] == FW_SPACE:
                    self.capital = ' '
                # Blanks at the start of the text: two leading blank cells.
                if pos == 1 and w[0] in (FW_SPACE, b' '):
                    self.add(FW_SPACE, 'B', 0)
                    self.add(FW_SPACE, 'B', 0)
                    if w[1] in (FW_SPACE, b' '):
                        self.la = 1
                        w[1] = w[2]
                    step = 13
                    continue
                step = 5
            if step == 5:
                if w[0] == b'':
                    return
                # Line and page end characters become CR and FF.
                self.la = 0
                for i in (0, 1):
                    if w[i] == LINE_END_CODE:
                        w[i] = CR
                    elif w[i] == PAGE_CODE:
                        w[i] = FF
                # A page end with its line end counts once.
                if w[0] == FF and w[1] == CR:
                    self.la = 1
                    w[1] = w[2]
                # The line feed ends the text.
                if w[0] == LF:
                    step = 13
                    continue
                # Half-width blanks: one full-width blank for one or two.
                if w[0] == b' ':
                    w[0] = FW_SPACE
                    if w[1] == b' ':
                        self.la = 1
                        w[1] = w[2]
                # A blank: it closes a katakana, foreign or number passage.
                if w[0] == FW_SPACE or (w[0][:1] == b'*' and w[1][:1] == b'B'):
                    if self.slash == 0 and self.mode == 'K' and not (632 <= jis_index(w[1]) <= 717):
                        self.close_katakana()
                        self.mode = 'H'
                    if self.mode in ('G', 'N'):
                        self.mode = 'H'
                    if w[1] != b'' and w[1][0] < 0x20:
                        # The blank is dropped; the window moves on by one.
                        self.move_window()
                        step = 5
                        continue
                    if w[0] != FW_SPACE:
                        self.la = 1
                        w[1] = w[2]
                        self.add(b'*B', 'N', 0)
                    else:
                        self.add(FW_SPACE, 'N', 0)
                    step = 13
                    continue
                # Backslash commands.
                if w[0] == b'\\':
                    handled = self.backslash()
                    if handled:
                        step = 3
                        continue
                # The line end or page end cell, else the character itself.
                if w[0] == FF or w[0] == CR:
                    if self.slash == 0:
                        if self.mode == 'K':
                            self.close_katakana()
                        self.mode = 'H'
                    if w[0] == FF:
                        self.add(PAGE_CODE, 'N', 0x8C)
                    else:
                        self.add(LINE_END_CODE, 'N', 0x98)
                else:
                    self.dispatch()
                step = 13
            if step == 13:
                self.last_blank = 1 if (not self.cells or self.cells[-1][0] == 0) else 0
                w[0] = w[1]
                w[1] = w[2]
                if w[0] == b'':
                    return
                if w[0] == LF and w[1] == b'':
                    return
                pos += 1
                if len(self.cells) * 2 > 510:
                    return
                self.read_after_move()
                step = 3

    def move_window(self):
        w = self.w
        w[0] = w[1]
        w[1] = w[2]
        self.read_after_move()

    def read_after_move(self):
        w = self.w
        if self.la == 1:
            w[1] = self.read(w[1])
            w[2] = self.read(w[2])
        elif self.la == 2:
            w[0] = self.read(w[0])
            w[1] = self.read(w[1])
            w[2] = self.read(w[2])
        else:
            w[2] = self.read(w[2])

    def backslash(self):
        w = self.w
        nxt = w[1]
        if nxt == b'\\':
            if self.mode == 'K':
                self.close_katakana()
            self.mode = 'H'
            if w[2] == CR:
                self.add(b'\\R', 'R', 0x98)
                w[0] = self.read(w[0])
                w[1] = self.read(w[1])
                w[2] = self.read(w[2])
            elif w[2] == FF:
                self.add(b'\\P', 'R', 0x8C)
                w[0] = self.read(w[0])
                if w[0] == CR:
                    w[0] = self.read(w[0])
                w[1] = self.read(w[1])
                w[2] = self.read(w[2])
            else:
                self.add(b'\\R', 'R', 0x98)
                w[0] = w[2]
                w[1] = self.read(w[1])
                w[2] = self.read(w[2])
            return True
        first = nxt[0] if nxt else 0
        if first < 0x42 or first >= 0x80:
            self.cells = [(0, 'X', bytes([0x5C, first]))]
            w[0] = w[2]
            w[1] = self.read(w[1])
            w[2] = self.read(w[2])
            return True
        if nxt == b'e':
            self.capital = ' '
            if self.passage == '1':
                self.add(b'\\e', 'N', 0)
                self.passage = ' '
                if w[2] == CR:
                    w[0] = self.read(w[0])
                    w[1] = self.read(w[1])
                    w[2] = self.read(w[2])
                else:
                    w[0] = w[2]
                    w[1] = self.read(w[1])
                    w[2] = self.read(w[2])
            else:
                self.passage = '1'
                self.add(b'\\e', 'N', 0)
                w[0] = w[2]
                w[1] = self.read(w[1])
                w[2] = self.read(w[2])
            return True
        return False

    def consume_next(self):
        self.w[1] = self.w[2]

    # -- dispatch ---------------------------------------------------------
    def dispatch(self):
        w = self.w
        cur, nxt = w[0], w[1]
        # 1. direct cell entry
        if upper_is_hex(cur):
            if self.mode == 'K':
                self.close_katakana()
                self.mode = 'H'
            if not upper_is_hex(nxt):
                return
            value = 16 * hex_digit_value(cur[0]) + hex_digit_value(nxt[0])
            code = bytes([cur[0], nxt[0]])
            if value in CONTROL_DOTS:
                self.pairing = 0
                self.add(code, 'N', 0)
            else:
                self.add(code, self.pair_class(value), value)
            self.la = 1
            self.consume_next()
            return
        # 2. "@" commands
        if cur == b'@' and nxt != b'':
            c2 = nxt[0] if len(nxt) == 1 else None
            if nxt == b'/':
                self.slash = 1
                self.add(b'@/', 'N', 0)
                self.la = 1
                self.consume_next()
                return
            if self.mode == 'K':
                self.close_katakana()
                self.mode = ' '
            if c2 is not None and 0x30 <= c2 <= 0x39:
                if self.mode != 'N':
                    self.add(b'*n', 'T', 0x17)
                    self.mode = 'N'
                v = self.d.dot_lookup(from16(0x824F + c2 - 0x30)) & 0xFF
                cls = 'T' if w[2][:1] == b'@' else 'H'
                self.add(b'@' + nxt, cls, v >> 1)
                self.la = 1
                self.consume_next()
                return
            if c2 is not None and c2 in AT_COMMANDS:
                dots, cls = AT_COMMANDS[c2]
                if len(dots) == 1:
                    self.add(b'@' + nxt, cls, dots[0])
                else:
                    self.add(b'@' + nxt, 'T', dots[0])
                    self.add(b'*t', 'H', dots[1])
                if c2 == ord(':'):
                    self.mode = ' '
                self.la = 1
                self.consume_next()
                return
        # 3. classification
        if is_single(w[0]) or is_single(w[1]):
            self.normalise()
        cur = w[0]
        if len(cur) == 2 and 0xEB <= cur[0] <= 0xF3:
            v = code16(cur) + (0x8E2 if cur[0] < 0xEF else 0x4A1)
            w[0] = cur = from16(v)
        b0 = cur[0] if cur else 0
        b1 = cur[1] if len(cur) > 1 else 0
        two = len(cur) == 2
        i = jis_index(cur)
        # A single-byte character never goes by its first byte to the
        # kanji or user-defined converters: it is a symbol.
        if two and b0 >= 0xFA:
            self.messages.append('%04X' % code16(cur))
            self.add(cur, 'N', 0)
        elif two and b0 >= 0xF4 and b1 <= 0x80:
            self.user_defined()
        elif two and b0 == 0x87:
            self.symbol()
        elif two and b0 >= 0x88:
            self.kanji()
        elif 538 <= i <= 717:
            self.kana()
        elif 718 <= i <= 781:
            self.alnum()
        elif i >= 782:
            self.add(cur, 'N', 0)
            return
        elif 459 <= i <= 537:
            if cur == C['Ｖ'] and w[1] in V_SMALL:
                d1, d2 = V_SMALL[w[1]]
                self.add(cur, 'T', d1)
                self.add(w[1], 'H', d2)
                self.la = 1
                self.consume_next()
            else:
                self.alnum()
        elif cur == C['〇']:
            self.kanji()
        else:
            self.symbol()
        if w[1] == b'':
            w[1] = LF

    def pair_class(self, value):
        high8 = (value >> 4) >= 8
        low8 = (value & 0x0F) >= 8
        if high8 and not low8:
            self.pairing = 1
            return 'T'
        if high8 and low8:
            self.pairing = 0
            return 'N'
        if low8:
            self.pairing = 0
            return 'H'
        if self.pairing == 1:
            self.pairing = 2
            return 'H'
        self.pairing = 0
        return 'N'

    def normalise(self):
        w = self.w
        if w[1][:1] in (b'*', b'\\'):
            return
        if b'@' in (w[0][:1], w[1][:1], w[2][:1]):
            return
        # 3
        if is_single(w[0]) and w[0] != b' ':
            f = full_width(w[0])
            if f is not None:  # a control character or DEL keeps its slot
                w[0] = f
        # 4, 5: a mark joins only a kana that has a marked form
        if w[1] == b'\xde' and with_mark(w[0], '\u3099'):
            self.la += 1
            w[0] = with_mark(w[0], '\u3099')
            w[1] = w[2]
        if w[1] == b'\xdf' and with_mark(w[0], '\u309a'):
            self.la += 1
            w[0] = with_mark(w[0], '\u309a')
            w[1] = w[2]
        # 6
        if is_single(w[1]) and w[1] not in (b' ', CR, FF):
            if upper_is_hex(w[1]):
                return
            f = full_width(w[1])
            if f is not None:
                w[1] = f
        # 7, 8
        if w[2] == b'\xde' and with_mark(w[1], '\u3099'):
            self.la += 1
            w[1] = with_mark(w[1], '\u3099')
        elif w[2] == b'\xdf' and with_mark(w[1], '\u309a'):
            self.la += 1
            w[1] = with_mark(w[1], '\u309a')

    # -- kana ---------------------------------------------------------------
    def kana(self):
        w = self.w
        cur, nxt = w[0], w[1]
        if self.mode == 'G':
            self.separating_blank()
        if self.mode == 'N' and cur in BLANK_AFTER_NUMBER:
            self.separating_blank()
        if cur in (C['ヵ'], C['ヶ']):
            self.add(cur, 'T', 0x03)
            self.add(b'*t', 'H', 0x41 if cur == C['ヵ'] else 0x65)
            self.mode = 'H'
            return
        if self.mode == 'K':
            self.slash = 0
            if cur[0] == 0x82:
                self.close_katakana()
                self.mode = 'H'
        else:
            if cur[0] == 0x83:
                self.add(KATA_IND, 'T', 0x30)
                self.mode = 'K'
        if cur == C['ヴ']:
            if nxt in VU_SMALL:
                d1, d2 = VU_SMALL[nxt]
                self.add(cur, 'T', d1)
                self.add(nxt, 'H', d2)
                self.kana_consume()
            else:
                self.add(b'*d', 'T', 0x02)
                self.add(cur, 'H', 0x44)
            return
        if cur[0] == 0x83:
            c = to_hiragana(cur)
            n = to_hiragana(nxt) if nxt[:1] == b'\x83' and len(nxt) == 2 else nxt
        else:
            c = cur
            n = nxt
            self.mode = 'H'
        if c in (C['ゐ'], C['ゑ']):
            second = 0x60 if c == C['ゐ'] else 0x64
            if nxt == C['゛']:
                self.add(cur, 'T', 0x07)
                self.add(nxt, 'H', second)
                self.kana_consume()
            else:
                self.add(cur, 'T', 0x05)
                self.add(b'*t', 'H', second)
            return
        if nxt == C['゛'] and c in (C['わ'], C['を']):
            self.add(cur, 'T', 0x02)
            self.add(nxt, 'H', 0x10 if c == C['わ'] else 0x12)
            self.kana_consume()
            return
        if n in SMALL_VOWELS and (c, n) in SPECIAL_SOUNDS:
            pre, kana = SPECIAL_SOUNDS[(c, n)]
            self.add(cur, 'T', pre)
            self.add(nxt, 'H', self.d.dot_lookup(kana))
            self.kana_consume()
            return
        if n in SMALL_YAYUYO:
            if (c, n) in CONTRACTED:
                pre, kana = CONTRACTED[(c, n)]
                self.add(cur, 'T', pre)
                self.add(nxt, 'H', self.d.dot_lookup(kana))
            else:
                self.add(cur, 'T', 0x04)
                self.add(nxt, 'H', self.d.dot_lookup(c))
            self.kana_consume()
            return
        prefix = None
        key = c
        if c in SMALL_KANA:
            prefix = (b'*c', 0x06)
            key = bytes([c[0], c[1] + 1])
        elif c in VOICED_KANA:
            prefix = (b'*d', 0x02)
            key = bytes([c[0], c[1] - 1])
        elif c in SEMI_KANA:
            prefix = (b'*p', 0x01)
            key = bytes([c[0], c[1] - 2])
        if prefix:
            self.add(prefix[0], 'T', prefix[1])
        cls = 'H' if (prefix or c == sj('っ')) else 'N'
        self.add(cur, cls, self.d.dot_lookup(key))

    def kana_consume(self):
        self.la += 1
        self.consume_next()

    # -- alphanumerics -------------------------------------------------------
    def alnum(self):
        w = self.w
        cur, nxt = w[0], w[1]
        c = code16(cur)
        e = code16(nxt)
        if self.mode == 'K':
            self.close_katakana()
            self.mode = 'H'
        if c < 0x825F:
            if self.mode != 'N':
                self.add(b'*n', 'T', 0x17)
                self.mode = 'N'
        else:
            if self.mode != 'G' and self.quotation != '1' and self.passage != '1':
                self.add(b'*g', 'T', 0x03)
                self.mode = 'G'
                self.capital = ' '
            if c < 0x8280:
                if self.capital != 'l':
                    self.capital = 'l'
                    if nxt == b'':
                        self.add(b'*l', 'T', 0x01)
                    elif 0x825F < e < 0x8280:
                        self.add(b'*l', 'T', 0x01)
                        self.add(b'*l', 'T', 0x01)
                    else:
                        self.add(b'*l', 'T', 0x01)
                        self.capital = ' '
            if 0x839E < c < 0x83BE:
                self.add(b'*l', 'T', 0x05)
            elif 0x83BE <= c < 0x83D7:
                self.add(b'*s', 'T', 0x04)
        key = cur
        if 0x825F < c < 0x8280:
            key = from16(c + 0x21)
        dot = self.d.dot_lookup(key) & 0xFF
        if 0x824E < c < 0x825F:
            cls = 'T' if (0x824E < e < 0x825F or nxt in (C['，'], C['．'])) else 'H'
            self.mode = 'N'
        elif 0x825F < c < 0x829E:
            cls = 'T' if (0x825F < e < 0x829E or nxt[:1] == b'@') else 'H'
        else:
            cls = 'H'
        self.add(cur, cls, dot)

    # -- symbols -------------------------------------------------------------
    def numeral_test(self, ch):
        if ch in NUMERALS:
            self.numeral_kind = 'M'
            return 'M', NUMERALS[ch]
        if ch == b'@' or (len(ch) == 2 and ch[0] == 0x82 and ch[1] < 0x5F):
            self.numeral_kind = 'N'
            return 'N', None
        self.numeral_kind = ' '
        return ' ', None

    def symbol(self):
        w = self.w
        s, n, nn = w[0], w[1], w[2]
        self.pending = ''
        i0, i1, i2 = jis_index(s), jis_index(n), jis_index(nn)
        if i0 == 382:
            i0 = 1474
        elif i0 == 381:
            i0 = 1475
        if i0 % 2 == 1 and 293 <= i0 <= 313:
            self.bracket = 1
        if s == C['ー']:
            self.add(s, 'H', 0x22)
            return
        # 3. lookahead kind
        if 459 <= i1 <= 468 or (n[:1] == b'@' and len(nn) == 1 and 0x30 <= nn[0] <= 0x39):
            look = 'N'
        elif 476 <= i1 <= 533:
            look = 'G'
        elif (s not in (C['、'], C['。']) and 632 <= i1 <= 717) or \
                (self.mode == 'K' and n[:1] == b'@' and nn[:1] == b'/'):
            look = 'K'
        elif self.mode == 'M' and self.numeral_test(n)[0] == 'M':
            look = 'N'
        else:
            look = ' '
        # 4.
        if self.mode == 'K' and look != 'K' and s != C['｀']:
            self.close_katakana()
            self.mode = 'H'
        # 5. pause test
        if 257 <= i1 <= 265 or n == CR or n[:1] == b'*':
            self.numeral_kind = '1'
        else:
            self.numeral_kind = ' '
        # 6. built-in symbols
        if s == C['’'] and 459 <= i1 <= 536:
            self.add(b'*n', 'T', 0x17)
            self.add(s, 'T', 0x10)
            self.mode = 'N'
            return
        if s == C['“']:
            self.quotation = '1'
            self.capital = ' '
            self.add(s, 'T', 0x31)
            return
        if s == C['”']:
            self.trailing_blank_removal()
            self.quotation = ' '
            self.capital = ' '
            self.add(s, 'H', 0x13)
            return
        if s == C['？'] and (self.mode == 'G' or self.quotation == '1' or self.passage == '1'):
            self.add(s, 'H', 0x31)
            self.capital = ' '
            self.mode = 'S'
            return
        if s == C['｀']:
            if self.mode == 'K' and (632 <= i1 <= 717 or 632 <= i2 <= 717):
                self.add(s, 'H', 0x30)
                self.mode = 'H'
                return
            kind, v = self.numeral_test(n)
            # Before a kanji numeral, a digit or a Latin letter the grave
            # accent closes an open katakana passage first.
            if kind == 'M':
                if self.mode == 'K':
                    self.close_katakana()
                    self.mode = 'H'
                if self.numeral_test(nn)[0] == 'M':
                    cls = 'T'
                    self.mode = 'M'
                else:
                    cls = 'H'
                    self.mode = 'H'
                    v += 8
                self.add(s, 'T', 0x83)
                self.add(n, cls, v)
                self.la = 1
                self.consume_next()
                return
            if look == 'N':
                if self.mode == 'K':
                    self.close_katakana()
                self.add(s, 'T', 0x17)
                self.mode = 'N'
                self.capital = ' '
                return
            if look == 'G':
                if self.mode == 'K':
                    self.close_katakana()
                self.add(s, 'T', 0x03)
                self.mode = 'G'
                self.capital = ' '
                return
        if s == C['．']:
            if look == 'N':
                self.add(s, 'T', 0x20)
            else:
                self.add(s, 'H', 0x23)
                if n[:1] != b'@':
                    self.mode = 'H'
            return
        if s == C['，'] and look == 'N':
            self.add(s, 'T', 0x10)
            return
        if s == C['←'] and n == C['→']:
            if self.bracket == 0:
                self.blank()
            self.add(s, 'T', 0x25)
            self.add(b'*t', 'H', 0x22)
            self.add(n, 'H', 0x22)
            self.add(b'*t', 'H', 0x52)
            self.add(b'*b', 'N', 0)
            self.bracket = 0
            self.la = 1
            self.consume_next()
            return
        # 7. closing marks
        if i0 % 2 == 0 and 296 <= i0 <= 314:
            self.trailing_blank_removal()
            self.bracket = 0
        if s in (C['´'], C['〟']):
            self.trailing_blank_removal()
        # 8. symbol word
        if i0 == 431:
            i0 = 1438
        elif i0 == 432:
            i0 = 1439
        if i0 > 1380:
            k = i0 - 1383
            word = self.d.list2[k] if 1 <= k <= 93 else b''
        else:
            k = i0 - 255
            if k == 0:
                k = 1
            word = self.d.list1[k] if 1 <= k <= 108 else b''
        if word == b'':
            self.blank()
        else:
            self.pending = 'T' if len(word) > 2 else 'N'
            counter = 0
            for j in range(0, len(word), 2):
                unit = word[j:j + 2]
                if unit == b'00':
                    self.blank()
                    counter += 1
                elif unit == b'HH':
                    self.pending = 'HH'
                elif unit == b'TT':
                    self.pending = 'TT'
                else:
                    if look == 'N' and s in (C['＋'], C['－'], C['±']):
                        self.pending = 'TT'
                    if unit == b'KK':
                        if not (self.mode in (' ', 'S') or self.last_blank):
                            self.blank()
                    elif unit == b'SS':
                        counter += 1
                        if not (n == FW_SPACE
                                or (s == C['‥'] and n == C['…'])
                                or (s == C['…'] and n == C['‥'])
                                or n == s
                                or self.numeral_kind == '1'
                                or (self.mode != 'G' and s in (C['，'], C['：'], C['；']))):
                            self.blank()
                    else:
                        v = hex_text_value(unit)
                        if counter == 0:
                            code = s
                        else:
                            code = b'*t'
                            if self.pending != 'TT':
                                self.pending = 'H'
                        self.add(code, self.pending[0], v)
                        counter += 1
        # 11. rules after the cells
        if i0 % 2 == 0 and 298 <= i0 <= 314 and n in (C['…'], C['‥']):
            self.blank()
        if word[:2] == b'03':
            last = word[-2:]
            if self.mode == 'K' and look == 'K' and last == b'75':
                self.blank()
                return
            if last not in (b'30', b'23'):
                self.mode = 'G'
                self.capital = ' '
                return
            if s == C['：'] and self.mode == 'N':
                pass
            elif s == C['・']:
                if self.mode != 'K':
                    self.mode = 'H'
            else:
                if not (self.mode == 'G' or look == 'G'):
                    self.mode = 'H'
        if s in (C['％'], C['‰']):
            self.mode = 'G'
            return
        if (s == C['）'] and n == C['（']) or (s == C['」'] and n == C['「']):
            self.blank()
        if self.mode == 'N':
            if s != C['：']:
                self.mode = 'H'
            return
        if self.cells and self.cells[-1][2] == b'*b' and n[:1] in (FF, CR, b'\\'):
            self.trailing_blank_removal()
        if s == C['：']:
            if n == C['→']:
                self.mode = ' '
            return
        if s == C['←']:
            if n == C['：']:
                self.mode = ' '
            return
        if self.mode == 'K':
            return
        if n in (C['‥'], C['…']):
            self.mode = ' '
        elif s == C['＆']:
            self.mode = 'H'
        else:
            self.mode = 'S'

    # -- kanji -----------------------------------------------------------------
    def kanji(self):
        w = self.w
        s, n, nn = w[0], w[1], w[2]
        if self.mode == 'K':
            self.close_katakana()
            self.mode = 'H'
        elif self.mode == 'G':
            self.blank()
            self.mode = 'H'
        elif self.mode in (' ', 'N', 'S'):
            self.mode = 'H'
        kind, v = self.numeral_test(s)
        if kind == 'M':
            following = nn if n in (C['．'], C['，']) else n
            if self.numeral_test(following)[0] == 'M':
                cls = 'T'
                numeral_follows = True
            else:
                cls = 'H'
                v += 8
                numeral_follows = False
            if self.mode == 'M':
                self.add(s, cls, v)
            else:
                self.add(b'*d', 'T', 0x83)
                self.add(s, cls, v)
                self.mode = 'M'
            if not numeral_follows:
                self.mode = 'H'
            return
        rec = self.kanji_record(s)
        if len(rec) == 0:
            # No slot or an empty record: one cell with dot byte 0.
            self.add(s, 'N', 0)
        elif len(rec) == 1:
            self.add(s, 'N', rec[0])
        elif len(rec) == 2:
            self.add(s, 'T', rec[0])
            self.add(b'*t', 'H', rec[1])
        else:
            self.add(s, 'T', rec[0])
            self.add(b'*m', 'H', rec[1])
            self.add(b'*t', 'H', rec[2])

    def kanji_record(self, s):
        b0, b1 = s[0], s[1]
        slot = None
        if b0 < 0xEB:
            j = sjis_to_jis(b0, b1)
            r, c = (j >> 8) - 0x20, (j & 0xFF) - 0x20
            if j and (16 <= r <= 46 or (r == 47 and c <= 51)):
                slot = (r - 16) * 94 + c
            elif j and (48 <= r <= 83 or (r == 84 and c <= 6)):
                slot = (r - 48) * 94 + c + 2965
        else:
            code = b0 * 256 + b1
            if b1 > 0xDD:
                code -= 1
            slot = code - 0xF481 + 6356
        if slot is None or slot < 1 or slot >= len(self.d.kanji):
            return b''
        return self.d.kanji[slot]

    # -- user-defined characters -----------------------------------------------
    def user_defined(self):
        s = self.w[0]
        if self.mode == 'K':
            self.close_katakana()
            self.mode = 'H'
        b0, b1 = s[0], s[1]
        if b1 == 0x80:
            b1 = 0x7F
        num = (b0 - 0xF4) * 64 + (b1 - 0x40)
        if not 0 <= num <= 255:
            self.messages.append('%04X' % (num & 0xFFFFFFFF))
            num = 0
        self.pending = 'N'
        entry = self.d.sec4[num].split(b'\0')[0]
        value = hex_text_value(entry)
        code = (b'00' + entry)[-2:]  # a short entry is padded with "0" on the left
        if value in CONTROL_DOTS:
            self.pairing = 0
            self.add(code, 'N', 0)
        else:
            self.add(code, self.pair_class(value), value)
        if self.mode == ' ':
            self.mode = 'H'


# ---------------------------------------------------------------------------
# Conversions as the window does them


# Code page 932 has two codes for the NEC-selected IBM extensions; like the
# platform's converter, the program's text codec writes the IBM extension
# codes (0xFA40..0xFC4B) for them, not the NEC-selected ones (0xED40..0xEEFC).
_IBM_EXTENSIONS = {}
for _lead in (0xFA, 0xFB, 0xFC):
    for _trail in range(0x40, 0xFD):
        try:
            _IBM_EXTENSIONS.setdefault(bytes([_lead, _trail]).decode('cp932'), bytes([_lead, _trail]))
        except UnicodeDecodeError:
            pass


def _to_cp932(ch):
    code = ch.encode('cp932')
    if code[0] in (0xED, 0xEE):
        return _IBM_EXTENSIONS.get(ch, code)
    return code


def _encodable(ch):
    try:
        ch.encode('cp932')
        return True
    except UnicodeEncodeError:
        return False


def prepare(text_utf8):
    """Input text (str) to the input buffer, or None when nothing is converted."""
    if text_utf8 == '':
        return None
    text = text_utf8[:120]
    # A character that code page 932 cannot hold stands as the geta mark.
    sjis = b''.join(_to_cp932(ch if _encodable(ch) else '〓') for ch in text)
    cut = sjis.find(b'\r')
    if cut >= 0:
        sjis = sjis[:cut]
    return sjis + b'\r\n'


def convert_all(engine, lines):
    out = []
    for line in lines:
        buf = prepare(line)
        if buf is None:
            out.append([])
            continue
        engine.translate(buf)
        out.append(list(engine.cells))
    return out


def format_cells(cells):
    return ['%02X %s %s' % (d, c, code.hex().upper()) for d, c, code in cells]


def parse_cli_output(text):
    blocks = []
    cur = []
    for line in text.split('\n'):
        if line == '':
            blocks.append(cur)
            cur = []
        else:
            cur.append(line)
    return blocks


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--cli', help='path of sorelume-cli')
    ap.add_argument('--data', required=True, help='folder of the data files')
    ap.add_argument('--corpus', help='UTF-8 file, one conversion per line')
    ap.add_argument('--max-report', type=int, default=40)
    ap.add_argument('--print', nargs='*', dest='texts')
    args = ap.parse_args()
    engine = Engine(Dictionary(args.data))
    if args.texts is not None:
        for cells in convert_all(engine, args.texts):
            for line in format_cells(cells):
                print(line)
            print()
        return 0
    if not args.cli or not args.corpus:
        ap.error('--cli and --corpus are needed for a comparison')
    with open(args.corpus, encoding='utf-8', newline='') as f:
        lines = f.read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    expected = [format_cells(c) for c in convert_all(engine, lines)]
    proc = subprocess.run([args.cli, '--dict-dir', args.data, '--view', 'cells'],
                          input='\n'.join(lines) + '\n', capture_output=True,
                          encoding='utf-8', timeout=600)
    if proc.returncode != 0:
        print('sorelume-cli failed with status %d: %s' % (proc.returncode, proc.stderr))
        return 1
    got = parse_cli_output(proc.stdout)
    if len(got) > len(lines) and all(not b for b in got[len(lines):]):
        got = got[:len(lines)]
    differences = 0
    if len(got) != len(lines):
        print('sorelume-cli gave %d conversions for %d lines' % (len(got), len(lines)))
        differences += 1
    for number, (line, want, have) in enumerate(zip(lines, expected, got), 1):
        if want != have:
            differences += 1
            if differences <= args.max_report:
                print('line %d: %r' % (number, line))
                k = 0
                while k < min(len(want), len(have)) and want[k] == have[k]:
                    k += 1
                print('  first difference at cell %d' % k)
                print('  engine:    %s' % ' | '.join(have[max(0, k - 2):k + 6]))
                print('  reference: %s' % ' | '.join(want[max(0, k - 2):k + 6]))
    print('%d conversions compared, %d differ' % (len(lines), differences))
    return 1 if differences else 0


if __name__ == '__main__':
    sys.exit(main())
