#pragma once
// The preview of a list before it is taken in: its title (editable), the
// words found with the first rows, the rows skipped, the recordings to make
// and what was changed or needs a look; 取り込む or キャンセル. The menu makes
// it on the heap and opens it with open().

#include "lists/ListReader.h"

#include <QDialog>

class Alerts;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class ListPreview final : public QDialog {
public:
    ListPreview(const ReadList &list, const QString &title, int recordingsToMake, Alerts &alerts,
                QWidget *parent = nullptr);

    QString title() const;

    QLineEdit *titleBox = nullptr;
    QLabel *summary = nullptr;
    QTableWidget *firstRows = nullptr;
    QLabel *remarks = nullptr;
    QPushButton *takeIn = nullptr;
    QPushButton *cancelButton = nullptr;

    // How many words the table shows.
    static constexpr int kRowsShown = 8;

    void accept() override;

private:
    Alerts &alerts_;
};
