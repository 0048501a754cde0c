/*
 * Matches each learner read from a roster to at most one kept learner and sorts the rest into new
 * and missing. Two indexes over the kept learners, by roster id and by name key, are built once.
 * The roster is then walked in its own order, trying the id first and the name key second. A set
 * of taken indices keeps any kept learner from being matched twice. A final pass over the kept
 * learners collects those of the roster's classes that were neither matched nor hidden.
 */
#include "record/RosterMatch.h"

#include <QHash>
#include <QSet>

namespace {

// Names as compared: the blanks between family and given name, ASCII or
// ideographic, may differ from one roster to the next.
QString withoutBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

QString nameKey(const QString &name, const QString &kana)
{
    // The unit separator keeps the two halves apart, so 氏名 "山田" with ふりがな "やまだ" gives "山田\x1fやまだ",
    // and no other split of the same letters gives the same key.
    return withoutBlanks(name) + QChar(u'\x1f') + withoutBlanks(kana);
}

}  // namespace

bool RosterPreview::Match::changes() const
{
    // A hidden kept learner counts as a change even when every field read equals the kept one.
    return read.rosterId != kept.rosterId || read.className != kept.className || read.grade != kept.grade
           || read.number != kept.number || read.name != kept.name || read.kana != kept.kana || kept.hidden;
}

RosterPreview previewRoster(const std::vector<RosterLearner> &roster, const std::vector<Learner> &kept)
{
    QHash<QString, QList<int>> byId;    // roster id → kept learners
    QHash<QString, QList<int>> byName;  // 氏名 and ふりがな → kept learners
    for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
        const Learner &learner = kept[static_cast<std::size_t>(i)];
        // The default learners, this computer's and others', are no roster's.
        if (learner.isDefault || learner.isOtherAccount())
            continue;
        if (!learner.rosterId.isEmpty())
            byId[learner.rosterId] << i;
        byName[nameKey(learner.name, learner.kana)] << i;
    }
    // Counts each name key in the roster, so two roster learners with the same 氏名 and ふりがな (a
    // count of 2) are never matched by name.
    QHash<QString, int> namesInRoster;
    for (const RosterLearner &learner : roster)
        ++namesInRoster[nameKey(learner.name, learner.kana)];

    RosterPreview preview;
    QSet<int> taken;
    QSet<QString> classes;
    for (const RosterLearner &read : roster) {
        // An empty className is collected too, so a roster without 組 makes kept learners without 組
        // eligible as missing.
        classes.insert(read.className);
        int found = -1;
        bool byRosterId = false;
        if (!read.rosterId.isEmpty()) {
            const QList<int> holders = byId.value(read.rosterId);
            // A roster id held by two kept learners, or by one already taken, gives no id match
            // and falls through to the name.
            if (holders.size() == 1 && !taken.contains(holders.front())) {
                found = holders.front();
                byRosterId = true;
            }
        }
        if (found < 0) {
            const QString key = nameKey(read.name, read.kana);
            const QList<int> holders = byName.value(key);
            // A kept learner with a roster id of their own is that id's.
            if (holders.size() == 1 && namesInRoster.value(key) == 1 && !taken.contains(holders.front())) {
                const Learner &candidate = kept[static_cast<std::size_t>(holders.front())];
                // Both ids present and different means different people, so the name match is
                // refused and the read learner becomes added.
                if (candidate.rosterId.isEmpty() || read.rosterId.isEmpty() || candidate.rosterId == read.rosterId)
                    found = holders.front();
            }
        }
        if (found < 0) {
            preview.added.push_back(read);
            continue;
        }
        taken.insert(found);
        preview.matched.push_back({read, kept[static_cast<std::size_t>(found)], byRosterId});
    }
    for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
        const Learner &learner = kept[static_cast<std::size_t>(i)];
        // Default learners, other accounts' learners and hidden learners are never reported
        // missing.
        if (!learner.isDefault && !learner.isOtherAccount() && !learner.hidden && !taken.contains(i)
            && classes.contains(learner.className))
            preview.missing.push_back(learner);
    }
    return preview;
}
