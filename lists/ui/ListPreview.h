#pragma once
// The preview of a list before it is taken in: its title (editable, with the
// room left in it as it is typed), every word found with its sheet row, the
// rows skipped, the recordings to make and what was changed or needs a look;
// when the title typed is a stored list's, that the list is replaced and
// which words change, 取り込む then reading 置き換えて取り込む; or キャンセル.
// The menu makes it on the heap and opens it with open().

#include "lists/ListReader.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class Alerts;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class ListPreview final : public QDialog {
public:
    // The words of the stored list of a title, when one is kept under it.
    using StoredWords = std::function<std::optional<std::vector<WordEntry>>(const QString &title)>;

    ListPreview(const ReadList &list, const QString &title, int recordingsToMake, Alerts &alerts,
                QWidget *parent = nullptr, StoredWords storedWords = {});

    QString title() const;
    // The title now typed is a stored list's: taking the list in replaces it.
    bool replaces() const { return replaces_; }

    QLineEdit *titleBox = nullptr;
    QLabel *titleRoomLine = nullptr;  // the room left in the title
    QLabel *summary = nullptr;
    QTableWidget *wordTable = nullptr;  // every word, scrolling
    QLabel *remarks = nullptr;
    QLabel *replaceNote = nullptr;  // the stored list replaced, shown while the title is its
    QPushButton *takeIn = nullptr;
    QPushButton *cancelButton = nullptr;

    void accept() override;

private:
    void titleEdited();

    Alerts &alerts_;
    ReadList list_;
    StoredWords storedWords_;
    bool replaces_ = false;
};
