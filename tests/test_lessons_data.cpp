// The 22 lessons as shipped: every source and every built lesson file passes
// the author's checks, and each built file reads back word for word as its
// source says.

#include "core/LessonFile.h"
#include "core/MenuTables.h"
#include "tools/lesson/LessonTool.h"
#include "sheets/SheetText.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// kSources and kBuilt end in a slash, so a lesson key and a suffix can be appended directly. Both
// macros are supplied by the build.
const QString kSources = QStringLiteral(WORDMILL_SOURCE_DIR "/data/lessons/");
const QString kBuilt = QStringLiteral(WORDMILL_BUILD_DIR "/Data/");
// The lesson tool is run as a separate process, with the subcommands check, decode and encode.
const QString kTool = QStringLiteral(WORDMILL_BUILD_DIR "/wordmill-lesson");

// Gives one path per lesson option in menu order, as folder + key + suffix, for example kSources +
// key + ".txt".
QStringList filesOfAllLessons(const QString &folder, const QString &suffix)
{
    QStringList files;
    for (int i = 0; i < kLessonOptionCount; ++i)
        files << folder + lessonOption(i)->key + suffix;
    return files;
}

}  // namespace

// Checks the shipped lesson data against the lesson tool and the reader, then checks each rule of
// checkLesson, checkAcrossLessons and their helpers on small word lists built in place.
class LessonsDataTest : public QObject {
    Q_OBJECT

private slots:
    void theLessonToolFindsNothingWrong_data()
    {
        QTest::addColumn<QStringList>("files");
        // There are two rows, so a failure shows whether the sources or the built files are at
        // fault.
        QTest::newRow("sources") << filesOfAllLessons(kSources, QStringLiteral(".txt"));
        QTest::newRow("built lesson files") << filesOfAllLessons(kBuilt, QStringLiteral(".dat"));
    }

    void theLessonToolFindsNothingWrong()
    {
        QFETCH(QStringList, files);
        QProcess tool;
        // All 22 files go to one run of "check"; a single exit code covers them all.
        tool.start(kTool, QStringList{QStringLiteral("check")} + files);
        // waitForFinished returns false if the tool does not finish within 60 seconds or cannot be
        // started.
        QVERIFY(tool.waitForFinished(60000));
        // The tool's standard error becomes the failure message, so the problems it found are
        // shown.
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }

    void everyBuiltLessonReadsBackAsItsSource()
    {
        for (int i = 0; i < kLessonOptionCount; ++i) {
            const QString key = lessonOption(i)->key;
            const LessonText source = readLesson(kSources + key + QStringLiteral(".txt"));
            // The source has to read without problems before the comparison below means anything.
            QVERIFY2(source.problems.isEmpty(), qPrintable(source.problems.join('\n')));
            const LessonRead built = readLessonFile(kBuilt + key + QStringLiteral(".dat"));
            QVERIFY2(!built.error, qPrintable(key));
            QCOMPARE(built.words.size(), source.words.size());
            // The word count also has to match the count given in the menu table for that lesson.
            QCOMPARE(static_cast<int>(built.words.size()), lessonOption(i)->wordCount);
            for (std::size_t k = 0; k < built.words.size(); ++k) {
                QCOMPARE(built.words[k].Meaning, source.words[k].Meaning);
                QCOMPARE(built.words[k].Spelling, source.words[k].Spelling);
            }
        }
    }

    // An own list's characters are folded as it is read in (a typographic
    // apostrophe or dash in a spelling, a mark the JIS table reads otherwise):
    // the shipped lessons hold them already folded, so a word met in both
    // is the same word.
    void theLessonsHoldOnlyFoldedCharacters()
    {
        for (int i = 0; i < kLessonOptionCount; ++i) {
            const QString key = lessonOption(i)->key;
            for (const QString &file :
                 {kSources + key + QStringLiteral(".txt"), kBuilt + key + QStringLiteral(".dat")}) {
                const std::vector<WordEntry> words =
                    file.endsWith(u"txt") ? readLesson(file).words : readLessonFile(file).words;
                QVERIFY2(!words.empty(), qPrintable(file));
                for (const WordEntry &word : words) {
                    // The fold functions change the string they are given and return whether they
                    // changed anything, so copies are folded; a true result means the stored text
                    // was not already folded.
                    QString meaning = word.Meaning, spelling = word.Spelling;
                    QVERIFY2(!foldToCp932Forms(meaning), qPrintable(file + u' ' + word.Meaning));
                    // Spellings also go through foldSpellingMarks; meanings do not.
                    QVERIFY2(!foldToCp932Forms(spelling) && !foldSpellingMarks(spelling),
                             qPrintable(file + u' ' + word.Spelling));
                }
            }
        }
    }

    // Each built file is decoded to text and then encoded again, and the two files must match byte
    // for byte, so for every shipped lesson encode undoes decode exactly.
    void decodeThenEncodeGivesTheSameBytes()
    {
        QTemporaryDir dir;
        for (int i = 0; i < kLessonOptionCount; ++i) {
            const QString built = kBuilt + lessonOption(i)->key + QStringLiteral(".dat");
            QProcess decode;
            decode.start(kTool, {QStringLiteral("decode"), built});
            QVERIFY(decode.waitForFinished(60000));
            QCOMPARE(decode.exitCode(), 0);
            // The same two temporary paths are written over on each pass through the loop.
            const QString text = dir.filePath(QStringLiteral("lesson.txt"));
            const QString again = dir.filePath(QStringLiteral("again.dat"));
            QFile source(text);
            QVERIFY(source.open(QIODevice::WriteOnly));
            source.write(decode.readAllStandardOutput());
            source.close();
            // QProcess::execute returns the tool's exit code, or a negative value if the tool
            // cannot be started or crashes.
            QCOMPARE(QProcess::execute(kTool, {QStringLiteral("encode"), text, again}), 0);
            QFile a(built);
            QFile b(again);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(built));
        }
    }

    void theCheckCatchesBadLessons_data()
    {
        // Each row gives one word and a piece of the problem text it must draw.
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty meaning") << ""
                                       << "cat"
                                       << "the meaning is empty";
        QTest::newRow("empty spelling") << "猫"
                                        << ""
                                        << "the spelling is empty";
        // The spelling has 21 letters, one more than the limit of 20.
        QTest::newRow("too long") << "長い"
                                  << "abcdefghijklmnopqrstu"
                                  << "more than 20";
        QTest::newRow("trailing blank") << "猫"
                                        << "cat "
                                        << "begins or ends with a blank";
        QTest::newRow("leading apostrophe") << "猫"
                                            << "'cat"
                                            << "begins with \"'\"";
        QTest::newRow("leading hyphen") << "猫"
                                        << "-cat"
                                        << "begins with \"-\"";
        QTest::newRow("path separator") << "猫"
                                        << "c/at"
                                        << "path separator";
        QTest::newRow("backslash") << "猫"
                                   << "c\\at"
                                   << "path separator";
        QTest::newRow("control") << "猫" << QStringLiteral("c\x01t") << "control character";
        QTest::newRow("no Shift_JIS form") << "😀"
                                           << "smile"
                                           << "without a Shift_JIS";
        // The "ok" row shows that a spelling clashes with the name of a cue file even when the
        // letter case differs.
        QTest::newRow("a cue's name") << "いいえ"
                                      << "no"
                                      << "answer cue no.mp3";
        QTest::newRow("a cue's name in other case") << "オーケー"
                                                    << "ok"
                                                    << "answer cue OK.mp3";
        // The test body turns the spelling "dog" into "word1", so word 30 repeats word 1's
        // spelling.
        QTest::newRow("repeated") << "猫"
                                  << "dog"
                                  << "appears twice";
        // Thirteen full-width characters are 26 halves, over the limit of 24. The next row has
        // twelve full-width characters and one half-width, 25 halves, which the message gives as
        // 12.5.
        QTest::newRow("meaning too wide") << "あいうえおかきくけこさしす"
                                          << "cat"
                                          << "13 full-width characters wide";
        QTest::newRow("meaning too wide with half-width") << "あいうえおかきくけこさしx"
                                                          << "cat"
                                                          << "12.5 full-width";
        QTest::newRow("reads as a particle") << "からの、空っぽの"
                                             << "empty"
                                             << "\"からの\" reads as the particle \"から\"";
    }

    void theCheckCatchesBadLessons()
    {
        QFETCH(QString, meaning);
        QFETCH(QString, spelling);
        QFETCH(QString, problem);
        // A lesson of the right length with one bad word in it.
        std::vector<WordEntry> words;
        // Words 1 to 29 are fillers, and the bad word comes last as word 30, which every expected
        // message names.
        for (int k = 1; k < 30; ++k)
            words.push_back({QStringLiteral("意味%1").arg(k), QStringLiteral("word%1").arg(k)});
        words.push_back({meaning, spelling == QStringLiteral("dog") ? QStringLiteral("word1") : spelling});
        const QStringList problems = checkLesson(QStringLiteral("N1.txt"), words);
        // Exactly one problem is expected, so nothing about the 29 fillers may be reported.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(QStringLiteral("N1.txt: word 30: ")), qPrintable(problems[0]));
        QVERIFY2(problems[0].contains(problem), qPrintable(problems[0]));
    }

    void theCheckCountsWordsAndCaseCollisions()
    {
        const std::vector<WordEntry> few{{QStringLiteral("五月"), QStringLiteral("May")}};
        const QStringList count = checkLesson(QStringLiteral("N1.txt"), few);
        QCOMPARE(count.size(), 1);
        // A one-word lesson draws a single problem, and it concerns the count.
        QVERIFY(count[0].contains(QStringLiteral("has 1 words")));
        // The same single word under the name N99.txt also draws at least one problem.
        QVERIFY(!checkLesson(QStringLiteral("N99.txt"), few).isEmpty());

        // "May" in N1 and "may" in N16 differ only in letter case, which counts as a clash; the
        // identical "May" in N1 and N21 draws none.
        const QStringList clash = checkAcrossLessons(
            {{QStringLiteral("N1.txt"), few},
             {QStringLiteral("N16.txt"), {{QStringLiteral("～かもしれない"), QStringLiteral("may")}}}});
        QCOMPARE(clash.size(), 1);
        QVERIFY(clash[0].contains(QStringLiteral("only in letter case")));
        QVERIFY(checkAcrossLessons({{QStringLiteral("N1.txt"), few}, {QStringLiteral("N21.txt"), few}}).isEmpty());
    }

    void aWordInTwoLessonsCarriesTheSameNotes_data()
    {
        // The N16 lesson holds "be" with the meaning "first", and the N21 lesson holds a word
        // spelt "spelling" with the meaning "second".
        QTest::addColumn<QString>("first");     // the meaning in N16.txt
        QTest::addColumn<QString>("spelling");  // of the word in N21.txt
        QTest::addColumn<QString>("second");    // its meaning there
        QTest::addColumn<QString>("problem");   // empty: the two glosses agree
        // The expected text shows the folded forms, "~" and "()", and shows that the sense "～である"
        // is compared with the same sense carrying a note in the other lesson.
        QTest::newRow("a note in one lesson only") << "～である、いる"
                                                   << "be"
                                                   << "（原形）～である"
                                                   << "N16.txt: \"be\" has the sense \"~である\" where N21.txt "
                                                      "gives it as \"(原形)~である\"";
        QTest::newRow("a first-letter hint in one lesson only")
            << "大きい（b～）"
            << "be"
            << "大きい"
            << "\"大きい(b~)\" where N21.txt gives it as \"大きい\"";
        QTest::newRow("two different notes") << "（数が）多くの"
                                             << "be"
                                             << "（量が）多くの、ずっと"
                                             << "\"(数が)多くの\" where N21.txt gives it as \"(量が)多くの\"";
        QTest::newRow("the same note in both") << "（原形）～である、いる"
                                               << "be"
                                               << "（原形）～である"
                                               << "";
        QTest::newRow("full- and half-width notes alike") << "（原形）～である"
                                                          << "be"
                                                          << "(原形)～である"
                                                          << "";
        // An extra sense in one lesson is no problem; only a sense found in both is compared for
        // its notes.
        QTest::newRow("a sense more in one lesson") << "働く、仕事"
                                                    << "be"
                                                    << "働く"
                                                    << "";
        // A different spelling in N21 means no word pairs with "be", so nothing is compared.
        QTest::newRow("another spelling may take the note") << "～である"
                                                            << "am"
                                                            << "（Iが）～である"
                                                            << "";
        // Once the notes are set aside, "（英）" and "（米）" leave nothing to compare, and "犬" agrees.
        QTest::newRow("notes alone leave nothing to compare") << "犬、（英）"
                                                              << "be"
                                                              << "犬、（米）"
                                                              << "";
    }

    void aWordInTwoLessonsCarriesTheSameNotes()
    {
        QFETCH(QString, first);
        QFETCH(QString, spelling);
        QFETCH(QString, second);
        QFETCH(QString, problem);
        // Both lessons also hold "have" with the same meaning, which must draw no problem. N21
        // lists its words in another order, so words pair by spelling, not by position.
        const std::map<QString, std::vector<WordEntry>> lessons{
            {QStringLiteral("N16.txt"),
             {{QStringLiteral("持っている"), QStringLiteral("have")}, {first, QStringLiteral("be")}}},
            {QStringLiteral("N21.txt"), {{second, spelling}, {QStringLiteral("持っている"), QStringLiteral("have")}}}};
        const QStringList problems = unevenNoteProblems(lessons);
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems[0].startsWith(QStringLiteral("N16.txt: \"be\" has the sense ")), qPrintable(problems[0]));
            QVERIFY2(problems[0].contains(problem), qPrintable(problems[0]));
        }
        // The check across lessons applies the rule.
        QCOMPARE(checkAcrossLessons(lessons), problems);
        // A word twice in one lesson is the repeat rule's matter, not this one's.
        QVERIFY(unevenNoteProblems(
                    {{QStringLiteral("N16.txt"), {{first, QStringLiteral("be")}, {second, QStringLiteral("be")}}}})
                    .isEmpty());
    }

    // Each row puts "first" at word 5 and "second" at word 21 of a 30-word lesson; "shared" is the
    // sense the message has to name.
    void noTwoWordsOfALessonShareASense_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("shared");  // empty: the two may stand in one lesson
        QTest::newRow("same meaning") << "大きい"
                                      << "大きい"
                                      << "大きい";
        QTest::newRow("one part of several") << "幸せな、うれしい"
                                             << "うれしい"
                                             << "うれしい";
        QTest::newRow("parts in another order") << "話す、しゃべる"
                                                << "伝える、話す"
                                                << "話す";
        QTest::newRow("full-width comma") << "家，家庭"
                                          << "家"
                                          << "家";
        QTest::newRow("half-width comma and blanks") << "家 , 家庭"
                                                     << "家庭"
                                                     << "家庭";
        QTest::newRow("half-width ideographic comma") << QStringLiteral("外へ\uFF64離れて") << "離れて"
                                                      << "離れて";
        QTest::newRow("full-width and half-width letters") << "ＴＶ、テレビ"
                                                           << "TV"
                                                           << "TV";
        QTest::newRow("full-width and half-width kana") << QStringLiteral("\uFF83\uFF9A\uFF8B\uFF9E") << "テレビ"
                                                        << "テレビ";
        // Both forms of wave dash fold to "~", which the message shows.
        QTest::newRow("both wave dashes") << "～もまた" << QStringLiteral("\u301Cもまた") << "~もまた";
        QTest::newRow("ideographic space") << QStringLiteral("赤い\u3000、赤") << "赤"
                                           << "赤";
        QTest::newRow("full-width and half-width brackets") << "（数が）多くの"
                                                            << "(数が)多くの"
                                                            << "(数が)多くの";
        // A different bracketed note makes a different sense, even when the rest of the text is
        // the same.
        QTest::newRow("a bracketed note makes it another sense") << "（数が）多くの"
                                                                 << "（量が）多くの、ずっと"
                                                                 << "";
        QTest::newRow("a note against no note") << "～の上に（接して）"
                                                << "～の上に"
                                                << "";
        // The comma inside "（地点、時刻）" does not split the meaning, so "時刻）～で" is not one of its
        // senses.
        QTest::newRow("a comma inside a note does not split") << "（地点、時刻）～で"
                                                              << "時刻）～で"
                                                              << "";
        QTest::newRow("a part is not a sense of a longer part") << "～まで（ずっと）"
                                                                << "～へ、～まで"
                                                                << "";
        QTest::newRow("empty parts are no senses") << "赤、"
                                                   << "、青"
                                                   << "";
    }

    void noTwoWordsOfALessonShareASense()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, shared);
        std::vector<WordEntry> words;
        // Filler meanings are all different. Vector indexes 4 and 20 are words 5 and 21, the
        // numbers in the expected message.
        for (int k = 1; k <= 30; ++k)
            words.push_back({QStringLiteral("意味%1").arg(k), QStringLiteral("word%1").arg(k)});
        words[4].Meaning = first;
        words[20].Meaning = second;
        const QStringList problems = sharedSenseProblems(QStringLiteral("N1.txt"), words);
        if (shared.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
            return;
        }
        QCOMPARE(problems.size(), 1);
        // The expected message quotes the two spellings and the shared sense in its folded form.
        QVERIFY2(
            problems[0].startsWith(QStringLiteral("N1.txt: words 5 and 21 (\"word5\", \"word21\") share the sense \"")
                                   + shared + QLatin1Char('"')),
            qPrintable(problems[0]));
    }

    void everyPairSharingASenseIsNamed()
    {
        const std::vector<WordEntry> words{{QStringLiteral("話す"), QStringLiteral("speak")},
                                           {QStringLiteral("話す、しゃべる"), QStringLiteral("talk")},
                                           {QStringLiteral("言う"), QStringLiteral("say")},
                                           {QStringLiteral("伝える、話す"), QStringLiteral("tell")}};
        // "話す" is a sense of words 1, 2 and 4, which gives the pairs 1-2, 1-4 and 2-4, reported in
        // that order. Word 3 shares nothing.
        const QStringList problems = sharedSenseProblems(QStringLiteral("N16.txt"), words);
        QCOMPARE(problems.size(), 3);
        QVERIFY(problems[0].startsWith(QStringLiteral("N16.txt: words 1 and 2 ")));
        QVERIFY(problems[1].startsWith(QStringLiteral("N16.txt: words 1 and 4 ")));
        QVERIFY(problems[2].startsWith(QStringLiteral("N16.txt: words 2 and 4 ")));
        // The lesson check applies the rule.
        std::vector<WordEntry> lesson;
        // Padding to 32 words makes a lesson that checkLesson must find nothing else wrong with,
        // so its result equals exactly the three problems about shared senses.
        for (int k = 1; k <= 32; ++k)
            lesson.push_back({QStringLiteral("意味%1").arg(k), QStringLiteral("word%1").arg(k)});
        for (std::size_t k = 0; k < words.size(); ++k)
            lesson[k] = words[k];
        QCOMPARE(checkLesson(QStringLiteral("N16.txt"), lesson), problems);

        // meaningSenses splits at "、" and gives the full-width brackets in their half-width form.
        QCOMPARE(meaningSenses(QStringLiteral("（数が）多くの、とても")),
                 QStringList({QStringLiteral("(数が)多くの"), QStringLiteral("とても")}));
    }

    void noSenseReadsAsABareParticle_data()
    {
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("particle");  // empty: every sense reads as a word
        QTest::newRow("particle and の") << "からの、空っぽの"
                                         << "から";
        QTest::newRow("the second sense") << "いっぱいの、までの"
                                          << "まで";
        QTest::newRow("a particle alone") << "の"
                                          << "の";
        QTest::newRow("full-width blanks around it") << QStringLiteral("\u3000へ ") << "へ";
        // With the kanji 空 in front, the bracketed から is a note giving the reading, not a sense of
        // its own.
        QTest::newRow("kanji fix the reading") << "空（から）の、空っぽの"
                                               << "";
        // A particle attached after a wave dash or after a note is part of a longer sense, so it
        // draws nothing.
        QTest::newRow("attached after a wave dash") << "～から"
                                                    << "";
        QTest::newRow("attached after a note") << "～へ、（場所）まで"
                                               << "";
        QTest::newRow("a word that begins like one") << "からい"
                                                     << "";
        QTest::newRow("もの is a word") << "もの、こと"
                                        << "";
    }

    void noSenseReadsAsABareParticle()
    {
        QFETCH(QString, meaning);
        QFETCH(QString, particle);
        // Word 2 carries the meaning under test. A bare particle is reported against it, never
        // against word 1.
        const std::vector<WordEntry> words{{QStringLiteral("空っぽの"), QStringLiteral("hollow")},
                                           {meaning, QStringLiteral("word")}};
        const QStringList problems = bareParticleProblems(QStringLiteral("N13.txt"), words);
        if (particle.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
            return;
        }
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(QStringLiteral("N13.txt: word 2: the sense \"")), qPrintable(problems[0]));
        QVERIFY2(problems[0].contains(QStringLiteral("reads as the particle \"%1\"").arg(particle)),
                 qPrintable(problems[0]));
    }

    void meaningsUpToTwelveFullWidthCharactersFit_data()
    {
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<int>("halves");
        // 家庭、わが家、家に（へ） is twelve full-width characters, brackets and commas included, so 24
        // halves: exactly at the limit.
        QTest::newRow("twelve full-width") << "家庭、わが家、家に（へ）" << 24;
        // （ 2, 主語が 6, blank 1, I 1, blank 1, で 2, ） 2: 15 halves.
        QTest::newRow("half-width letters and blank") << "（主語が I で）" << 15;
        // Each half-width katakana counts one half, so four characters make 4.
        QTest::newRow("half-width katakana") << QStringLiteral("\uFF83\uFF9A\uFF8B\uFF9E") << 4;
        QTest::newRow("full-width digits") << "１０番目（の）" << 14;
    }

    void meaningsUpToTwelveFullWidthCharactersFit()
    {
        QFETCH(QString, meaning);
        QFETCH(int, halves);
        QCOMPARE(meaningWidthInHalves(meaning), halves);
        const std::vector<WordEntry> words{{meaning, QStringLiteral("word")}};
        // A meaning draws a width problem exactly when it is wider than 24 halves.
        QCOMPARE(meaningWidthProblems(QStringLiteral("N1.txt"), words).isEmpty(), halves <= 24);
    }

    void sourcesMustSplitEachLineByOneTab()
    {
        const LessonText text = parseSource("猫\tcat\n犬 dog\n鳥\tbird\textra\n", QStringLiteral("N3.txt"));
        QCOMPARE(text.words.size(), std::size_t(1));
        QCOMPARE(text.problems.size(), 2);
        QVERIFY(text.problems[0].startsWith(QStringLiteral("N3.txt: line 2")));
        QVERIFY(text.problems[1].startsWith(QStringLiteral("N3.txt: line 3")));
    }

    void carriageReturnsOnlyEndLines_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("badLine");  // 0: no problem
        QTest::newRow("CR LF endings") << QByteArray("猫\tcat\r\n犬\tdog\r\n") << 2 << 0;
        QTest::newRow("LF endings, last without") << QByteArray("猫\tcat\n犬\tdog") << 2 << 0;
        QTest::newRow("CR CR LF") << QByteArray("猫\tcat\r\n犬\tdog\r\r\n") << 1 << 2;
        QTest::newRow("CR inside a meaning") << QByteArray("猫\rの\tcat\n") << 0 << 1;
        QTest::newRow("CR-only endings") << QByteArray("猫\tcat\r犬\tdog\r") << 0 << 1;
    }

    void carriageReturnsOnlyEndLines()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, words);
        QFETCH(int, badLine);
        const LessonText text = parseSource(source, QStringLiteral("N3.txt"));
        QCOMPARE(static_cast<int>(text.words.size()), words);
        if (badLine == 0) {
            QCOMPARE(text.problems, QStringList());
        } else {
            QCOMPARE(text.problems.size(), 1);
            QCOMPARE(text.problems[0],
                     QStringLiteral("N3.txt: line %1 holds a carriage return inside it").arg(badLine));
        }
        // Whatever was read prints back as the same words.
        QCOMPARE(static_cast<int>(parseSource(formatSource(text.words), QStringLiteral("N3.txt")).words.size()), words);
    }
};

QTEST_APPLESS_MAIN(LessonsDataTest)
#include "test_lessons_data.moc"
