#!/usr/bin/env python3
"""Writes the class rosters the roster tests read, into the folder given.

Text rosters are written as Excel writes them (UTF-8 with a BOM, CP932 with
CR LF, UTF-16 tab-separated text); workbooks by openpyxl, a real spreadsheet
writer, with a class cell that is a date as Excel makes 2-1 typed in. The
CSV sets are written as a school's system exports them: a folder and a zip.
"""
import datetime
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


def text(name, rows, encoding, separator=",", bom=b""):
    body = "\r\n".join(separator.join(row) for row in rows) + "\r\n"
    with open(path(name), "wb") as f:
        f.write(bom + body.encode(encoding))


LONG = "寿限無" * 66 + "寿限"  # 200 characters
heading = ["組", "出席番号", "氏名", "ふりがな"]
pupils = [["1", "1", "髙橋　太郎", "たかはし　たろう"],
          ["1", "2", "𠮷田　花子", "よしだ　はなこ"],
          ["2", "1", "齋藤　學", "さいとう　まなぶ"],
          ["2", "2", LONG, "じゅげむ"]]
text("utf8.csv", [heading] + pupils, "utf-8", bom=b"\xef\xbb\xbf")
text("cp932.csv", [["名簿 2026年度"], heading] + [p for p in pupils if "𠮷" not in p[2]], "cp932")
text("utf16.txt", [heading] + pupils, "utf-16-le", "\t", b"\xff\xfe")
# No headings at all: columns by what they hold.
text("no-headings.csv", [["3年1組", "1", "山田　一郎", "やまだ　いちろう"],
                         ["3年1組", "2", "川口　二郎", "かわぐち　じろう"],
                         ["3年2組", "1", "森　三郎", "もり　さぶろう"]], "utf-8")
# Faults.
text("twice.csv", [heading, ["1", "1", "青木", "あおき"], ["1", "2", "伊藤", "いとう"],
                   ["1", "1", "上田", "うえだ"]], "utf-8")
text("no-name.csv", [heading, ["1", "1", "青木", "あおき"], ["1", "2", "", "いとう"]], "utf-8")
text("date-class.csv", [heading, ["2月1日", "1", "青木", "あおき"], ["2月1日", "2", "伊藤", "いとう"]],
     "utf-8")
text("bad-number.csv", [heading, ["1", "一", "青木", "あおき"]], "utf-8")
text("no-name-column.csv", [["組", "番号"], ["1", "1"], ["1", "2"]], "utf-8")
text("heading-only.csv", [heading], "utf-8")
text("1000.csv", [heading] + [["1", str(i), "生徒%d" % i, "せいと"] for i in range(1, 1001)], "utf-8")
text("1001.csv", [heading] + [["1", str(i), "生徒%d" % i, "せいと"] for i in range(1, 1002)], "utf-8")
with open(path("old.xls"), "wb") as f:
    f.write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 504)

try:
    import openpyxl
except ImportError:
    openpyxl = None
if openpyxl:
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["学年", "組", "番号", "名前", "よみ"])
    sheet.append([1, "A", 1, "髙橋　太郎", "たかはし　たろう"])
    sheet.append([1, "A", 2, "𠮷田　花子", "よしだ　はなこ"])
    book.save(path("roster.xlsx"))
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["組", "番号", "氏名"])
    sheet.append([datetime.datetime(2026, 2, 1), 1, "青木"])
    book.save(path("date-class.xlsx"))

# --- CSV sets ------------------------------------------------------------

manifest = [["propertyName", "value"], ["manifest.version", "1.0"], ["oneroster.version", "1.2"],
            ["file.users", "bulk"], ["file.roles", "bulk"], ["file.enrollments", "bulk"],
            ["file.classes", "bulk"]]
users = [["sourcedId", "status", "dateLastModified", "enabledUser", "username", "userIds", "givenName",
          "familyName", "middleName", "identifier", "email", "sms", "phone", "agentSourcedIds", "grades",
          "password", "userMasterIdentifier", "preferredGivenName", "preferredMiddleName",
          "preferredFamilyName", "primaryOrgSourcedId", "pronouns", "metadata.jp.kanaGivenName",
          "metadata.jp.kanaFamilyName", "metadata.jp.kanaMiddleName", "metadata.jp.homeClass"]]


def user(uid, given, family, kana_given, kana_family, grade="P5", status="active"):
    return [uid, status, "2026-04-01T00:00:00Z", "true", uid, "", given, family, "", "", "", "", "", "",
            grade, "", "", "", "", "", "org1", "", kana_given, kana_family, "", ""]


users += [user("u1", "太郎", "髙橋", "タロウ", "タカハシ"), user("u2", "花子", "𠮷田", "ハナコ", "ヨシダ"),
          user("u3", "学", "齋藤", "マナブ", "サイトウ", "P6"), user("t1", "先生", "山本", "センセイ", "ヤマモト", ""),
          user("u4", "去", "旧", "サル", "キュウ", status="tobedeleted")]
roles = [["sourcedId", "status", "dateLastModified", "userSourcedId", "roleType", "role", "orgSourcedId",
          "userProfileSourcedId", "beginDate", "endDate"]]
roles += [["r%d" % i, "active", "", uid, "primary", role, "org1", "", "", ""]
          for i, (uid, role) in enumerate([("u1", "student"), ("u2", "student"), ("u3", "student"),
                                           ("t1", "teacher"), ("u4", "student")], 1)]
classes = [["sourcedId", "status", "dateLastModified", "title", "grades", "courseSourcedId", "classCode",
            "classType", "location", "schoolSourcedId", "termSourcedIds", "subjects", "subjectCodes",
            "periods"]]
classes += [["c1", "active", "", "5年1組", "P5", "", "", "homeroom", "", "org1", "", "", "", ""],
            ["c2", "active", "", "6年1組", "P6", "", "", "homeroom", "", "org1", "", "", "", ""],
            ["e1", "active", "", "英語", "P5", "", "", "scheduled", "", "org1", "", "", "", ""]]
enrollments = [["sourcedId", "status", "dateLastModified", "classSourcedId", "schoolSourcedId",
                "userSourcedId", "role", "primary", "beginDate", "endDate", "metadata.jp.ShussekiNo",
                "metadata.jp.PublicFlg"]]
enrollments += [["n%d" % i, "active", "", c, "org1", uid, role, "false", "", "", number, ""]
                for i, (c, uid, role, number) in enumerate([("c1", "u1", "student", "1"),
                                                            ("e1", "u1", "student", ""),
                                                            ("c1", "u2", "student", "2"),
                                                            ("c2", "u3", "student", "1"),
                                                            ("c1", "t1", "teacher", "")], 1)]


def csv_text(rows):
    def field(cell):
        return '"%s"' % cell.replace('"', '""') if any(c in cell for c in ',"\n') else cell
    return ("\r\n".join(",".join(field(c) for c in row) for row in rows) + "\r\n").encode("utf-8")


def write_set(name, parts, as_zip=False):
    if as_zip:
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            for part, rows in parts.items():
                z.writestr(part, csv_text(rows))
        return
    os.makedirs(path(name), exist_ok=True)
    for part, rows in parts.items():
        with open(os.path.join(path(name), part), "wb") as f:
            f.write(csv_text(rows))


whole = {"manifest.csv": manifest, "users.csv": users, "roles.csv": roles, "classes.csv": classes,
         "enrollments.csv": enrollments}
write_set("set", whole)
write_set("set.zip", whole, True)
write_set("set-enrollments-only.zip", {k: v for k, v in whole.items() if k != "roles.csv"}, True)
write_set("set-no-manifest", {k: v for k, v in whole.items() if k != "manifest.csv"})
write_set("set-no-pupils.zip", {k: v for k, v in whole.items() if k not in ("roles.csv", "enrollments.csv")},
          True)
