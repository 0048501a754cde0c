/*
 * Turns a count of right answers into a whole percentage and builds the pass or try-again text
 * from it. ShowVerdict then logs the score, shows the box and asks for the menu, in that order.
 */
#include "screens/Verdict.h"

#include "frame/Alerts.h"
#include "core/Navigator.h"
#include "core/NumberText.h"
#include "screens/Services.h"

#include <cmath>

int verdictScore(int right, int total)
{
    if (total == 0)
        return 0;
    const double quotient = static_cast<double>(right) / static_cast<double>(total);
    return static_cast<int>(std::floor(quotient * 100.0));
}

QString verdictMessage(int score)
{
    const QChar cr(u'\r');
    const QString scoreLine = QStringLiteral("あなたは＜＜＜＜ ") + numberText(score) + QStringLiteral(" 点");
    // Scores below kPassMark, such as 78, get the try-again text; the pass text adds a line naming
    // the word test as next.
    if (score < kPassMark) {
        return scoreLine + QStringLiteral(" ＞＞＞＞です") + cr + cr
               + QStringLiteral("＊＊＊ もう一度練習して下さい。 ＊＊＊");
    }
    return scoreLine + QStringLiteral(" ＞＞＞＞点です") + cr + cr
           + QStringLiteral("＊＊＊＊＊＊＊ 合格です ＊＊＊＊＊＊＊") + cr + cr
           + QStringLiteral(" §§§§  次は単語のテストです §§§§  ");
}

void ShowVerdict(int right, int total, Services &services)
{
    const int score = verdictScore(right, total);
    // Kept before the box opens, so a run that reached its verdict is never lost.
    services.runLog.runFinished(score);
    services.alerts.message(verdictMessage(score));
    services.nav.showMenu();
}
