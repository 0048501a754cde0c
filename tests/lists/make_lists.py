#!/usr/bin/env python3
"""Writes the teacher's lists the list tests read, into the folder given.

Workbooks are written by openpyxl, a real spreadsheet writer, which writes
inline strings; three cells of the first workbook are then turned into
shared strings the way Excel writes them, with furigana and rich text.
"""
import html
import os
import re
import random
import sys
import zipfile

import openpyxl

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


def write_bytes(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


# --- workbooks -----------------------------------------------------------

def workbook(name, rows):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "単語"
    for row in rows:
        sheet.append(row)
    # A second sheet after it, which is not read.
    other = book.create_sheet("メモ")
    other.append(["メモ", "memo"])
    book.save(path(name))


unit = [["Unit 3 の単語テスト"], ["番号", "英語", "日本語"]]
words = [("dog", "犬"), ("cat", "ねこ"), ("school", "学校"), ("teacher", "先生"), ("no", "いいえ"),
         ("OK", "よろしい"), ("Mr.", "～さん（男性）"), ("o'clock", "～時"), ("ice cream", "アイスクリーム"),
         ("bookshop", "本屋")]
for i, (english, japanese) in enumerate(words, 1):
    unit.append([i, english, japanese])
workbook("unit3.xlsx", unit)

# openpyxl writes every text as an inline string. Excel keeps texts as
# shared strings, with furigana as phonetic runs (<rPh>) and formatting as
# runs (<r>): three cells are given such shared strings, as Excel writes
# them.
with zipfile.ZipFile(path("unit3.xlsx")) as z:
    parts = {n: z.read(n) for n in z.namelist()}
shared_items = {
    "犬": '<si><t>犬</t><rPh sb="0" eb="1"><t>イヌ</t></rPh><phoneticPr fontId="1"/></si>',
    "学校": '<si><r><t>学</t></r><r><rPr><b/></rPr><t>校</t></r>'
            '<rPh sb="0" eb="2"><t>ガッコウ</t></rPh><phoneticPr fontId="1"/></si>',
    "school": '<si><r><rPr><b/></rPr><t>s</t></r><r><t xml:space="preserve">chool</t></r></si>',
}
order = list(shared_items)


def to_shared(match):
    ref, text = match.group(1), html.unescape(match.group(2))
    if text in shared_items:
        return f'<c r="{ref}" t="s"><v>{order.index(text)}</v></c>'
    return match.group(0)


sheet = parts["xl/worksheets/sheet1.xml"].decode("utf-8")
sheet, count = re.subn(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t>(.*?)</t></is></c>', to_shared, sheet)
assert sheet.count('t="s"') == 3, sheet
parts["xl/worksheets/sheet1.xml"] = sheet.encode("utf-8")
parts["xl/sharedStrings.xml"] = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
    + "".join(shared_items[t] for t in order) + "</sst>").encode("utf-8")
parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
    b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
    b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
    b"</Relationships>", b'<Relationship Id="rIdShared" Type="http://schemas.openxmlformats.org/officeDocument/'
    b'2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
with zipfile.ZipFile(path("unit3.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)

# Meaning first.
workbook("meaning-first.xlsx", [["赤い", "red"], ["青い", "blue"], ["緑の", "green"]])

# Not a zip at all, and a zip whose sheet unpacks to 1 GB.
write_bytes("not-a-zip.xlsx", b"This is not a workbook, only text with an .xlsx name.\n" * 20)
with zipfile.ZipFile(path("huge-part.xlsx"), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr("[Content_Types].xml", "<Types/>")
    z.writestr("xl/workbook.xml", '<workbook><sheets><sheet name="a" sheetId="1"/></sheets></workbook>')
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
        block = b" " * (1 << 20)
        part.write(b"<worksheet><sheetData>")
        for _ in range(1024):
            part.write(block)

# --- text ----------------------------------------------------------------

def csv_text(rows, sep=","):
    def cell(c):
        c = str(c)
        if sep in c or '"' in c or "\n" in c:
            return '"' + c.replace('"', '""') + '"'
        return c
    return "\r\n".join(sep.join(cell(c) for c in row) for row in rows) + "\r\n"


english_first = [["英語", "日本語"], ["apple", "りんご"], ["banana", "バナナ"], ["orange", "オレンジ"]]
# Excel's "CSV UTF-8": a byte-order mark and CR LF.
write_bytes("excel-utf8.csv", b"\xef\xbb\xbf" + csv_text(english_first).encode("utf-8"))
# Excel's plain "CSV" on a Japanese Windows: Shift_JIS, CR LF.
write_bytes("shift-jis.csv", csv_text([["日本語", "英語"], ["月曜日", "Monday"], ["火曜日", "Tuesday"],
                                        ["水曜日", "Wednesday"]]).encode("cp932"))
# Excel's "Unicode テキスト": UTF-16LE with its mark, tab-separated.
write_bytes("unicode-text.txt", b"\xff\xfe" + csv_text([["No.", "英語", "日本語"], [1, "red", "赤"],
                                                        [2, "white", "白"], [3, "black", "黒"]], "\t")
            .encode("utf-16-le"))
# Quoted commas and doubled quotes; UTF-8 without a mark, LF only.
write_bytes("quoted.csv", ('"英語","意味"\nhello,"こんにちは, やあ"\n"say ""hello""","「こんにちは」と言う"\n'
                           'water,"水, 飲み水"\n"rock ""n"" roll",ロックンロール\nyes,はい\n'
                           'fine,"元気な, 晴れた"\n').encode("utf-8"))
# A title, a header, blank rows, a cell with a line break, full-width letters.
write_bytes("messy.csv", ("単語リスト 第5課\r\n\r\n英語,日本語\r\nbird,鳥\r\n,\r\n\r\n"
                          'river,"川\r\n（大きな）"\r\nＴｏｋｙｏ,東京\r\nsea,海\r\n').encode("utf-8"))
# As a word processor writes: a typographic apostrophe in the first word, an
# en dash, and meanings with the wave dash and the yen sign of the JIS table.
write_bytes("typographic.csv", ("英語,日本語\r\ndon\u2019t,\u301Cしてはいけない\r\nwell\u2013known,よく知られた\r\n"
                                "yen,円（\u00A5）\r\n").encode("utf-8"))
# 61 words.
write_bytes("sixty-one.csv", "".join(f"word{chr(97 + i // 26)}{chr(97 + i % 26)},意味{i + 1}\r\n"
                                     for i in range(61)).encode("utf-8"))
# A spelling with "/" on row 3, a character without a Shift_JIS form on row 4.
# A spelling met twice, ten rows apart, below a title row and a header.
write_bytes("repeated.csv", ("英語 第3課\n英語,日本語\napple,りんご\n"
                             + "".join(f"word{c},意味{c}\n" for c in "abcdefgh")
                             + "apple,りんごの実\n").encode("utf-8"))
write_bytes("bad-rows.csv", "英語,日本語\nyes,はい\nand/or,または\napple,りんご🍎\nmilk,牛乳\n".encode("utf-8"))
# No Japanese column.
write_bytes("no-japanese.csv", b"english,german\ndog,Hund\ncat,Katze\nhouse,Haus\n")
# Two meanings sharing a sense.
write_bytes("clash.csv", "speak,話す\ntalk,話す、しゃべる\nsay,言う\n".encode("utf-8"))
write_bytes("empty.csv", b"")
rng = random.Random(24)
write_bytes("random.bin", bytes(rng.randrange(256) for _ in range(4096)))
write_bytes("old.xls", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504))
