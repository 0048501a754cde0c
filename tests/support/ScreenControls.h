/*
 * Lists each screen's controls as name and widget pairs. Single controls come first under their
 * member names, then each array in index order as "Name[i]", so a list follows the order written
 * in its controlsOf. Each screen type has its own controlsOf overload. controlsOfScreen picks one
 * at run time by trying the six types in turn, and the first match wins. Fixed pairs are added
 * whether or not their pointer is set; ReplayHint is the only one checked.
 */
#pragma once
// Every control of the menu and of the five screens by the name it has in
// its screen ("Label7[3]" for an element of an array), for tests that look
// at all of them by name.

#include "screens/FileDlg1.h"
#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "screens/TTest.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using NamedControls = QList<QPair<QString, QWidget *>>;

namespace screencontrols {

// Indices start at 0: a Label7 vector of three widgets gives Label7[0], Label7[1] and Label7[2].
// An empty vector adds nothing, and null entries are appended as they are.
template <typename T>
void addArray(NamedControls &controls, const QString &name, const QVector<T *> &widgets)
{
    for (int i = 0; i < widgets.size(); ++i)
        controls.append({QStringLiteral("%1[%2]").arg(name).arg(i), widgets[i]});
}

}  // namespace screencontrols

inline NamedControls controlsOf(FileDlg1 &s)
{
    NamedControls c{{"Frame5", s.Frame5},
                    {"Command4", s.Command4},
                    {"Frame6", s.Frame6},
                    {"Command5", s.Command5},
                    {"Command1", s.Command1}};
    screencontrols::addArray(c, "Option2", s.Option2);
    screencontrols::addArray(c, "Option1", s.Option1);
    return c;
}

inline NamedControls controlsOf(TStudy &s)
{
    NamedControls c{{"Label2", s.Label2},     {"Label3", s.Label3},     {"Label6", s.Label6},
                    {"Label4", s.Label4},     {"Label5", s.Label5},     {"Label8", s.Label8},
                    {"Command4", s.Command4}, {"Picture1", s.Picture1}, {"Picture2", s.Picture2},
                    {"Command5", s.Command5}, {"Text1", s.Text1},       {"Command3", s.Command3}};
    screencontrols::addArray(c, "Label7", s.Label7);
    return c;
}

inline NamedControls controlsOf(TTest &s)
{
    NamedControls c{{"Label2", s.Label2},     {"Label3", s.Label3},     {"Label4", s.Label4},
                    {"Label5", s.Label5},     {"Label7", s.Label7},     {"Text1", s.Text1},
                    {"Command1", s.Command1}, {"Command2", s.Command2}, {"Command3", s.Command3},
                    {"Command4", s.Command4}, {"Command5", s.Command5}};
    screencontrols::addArray(c, "Label6", s.Label6);
    // A TTest without it yields one entry fewer, so tests that count controls see a different
    // total for the two kinds of test.
    if (s.ReplayHint)  // only in the test by ear
        c.append({"ReplayHint", s.ReplayHint});
    return c;
}

inline NamedControls controlsOf(Flash &s)
{
    NamedControls c{{"Label3", s.Label3}, {"Label1", s.Label1}, {"Command2", s.Command2},
                    {"Frame1", s.Frame1}, {"Label2", s.Label2}, {"Command1", s.Command1}};
    screencontrols::addArray(c, "Option1", s.Option1);
    return c;
}

inline NamedControls controlsOf(TQuiz &s)
{
    NamedControls c{{"Label8", s.Label8}, {"Label4", s.Label4}, {"Label3", s.Label3},     {"Label6", s.Label6},
                    {"Label2", s.Label2}, {"Label1", s.Label1}, {"Command2", s.Command2}, {"Frame1", s.Frame1},
                    {"Label5", s.Label5}, {"Label7", s.Label7}, {"Command3", s.Command3}};
    screencontrols::addArray(c, "Option1", s.Option1);
    screencontrols::addArray(c, "Command1", s.Command1);
    return c;
}

inline NamedControls controlsOf(TMACHI &s)
{
    NamedControls c{{"Label2", s.Label2}, {"Label6", s.Label6},     {"JudgeMark", s.JudgeMark},
                    {"Label3", s.Label3}, {"Label7", s.Label7},     {"Frame1", s.Frame1},
                    {"Label8", s.Label8}, {"Command2", s.Command2}, {"Command1", s.Command1}};
    screencontrols::addArray(c, "Label1", s.Label1);
    screencontrols::addArray(c, "Label5", s.Label5);
    screencontrols::addArray(c, "Option1", s.Option1);
    return c;
}

// The controls of whichever screen the widget is; empty for anything else.
inline NamedControls controlsOfScreen(QWidget *screen)
{
    // dynamic_cast of a null pointer gives null, so a null screen falls through every test and
    // returns an empty list, like a widget of none of these types.
    if (auto *s = dynamic_cast<FileDlg1 *>(screen))
        return controlsOf(*s);
    if (auto *s = dynamic_cast<TStudy *>(screen))
        return controlsOf(*s);
    if (auto *s = dynamic_cast<TTest *>(screen))
        return controlsOf(*s);
    if (auto *s = dynamic_cast<Flash *>(screen))
        return controlsOf(*s);
    if (auto *s = dynamic_cast<TQuiz *>(screen))
        return controlsOf(*s);
    if (auto *s = dynamic_cast<TMACHI *>(screen))
        return controlsOf(*s);
    return {};
}
