// The Rosters page's shift buttons and statistics, the active shift and the
// mode label, the keyboard and the modifier keys, the two switches, and the
// scrolling, column widths and colours of the grid's frame.
#include "ui/pages/rosters/cc_Rosters.h"

#include "core/base/Global.h"
#include "core/model/Roster.h"
#include "ui/controls/SegmentedButton.h"
#include "ui/grid/RosterHeaderDatesListBox.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/grid/RosterHeaderStatisticsListBox.h"
#include "ui/grid/RosterListBox.h"
#include "ui/grid/ShiftBevelButton.h"
#include "ui/grid/ShiftStatsCanvas.h"
#include "ui/pages/rosters/ModifierKeyTimer.h"
#include "ui/pages/rosters/PagePanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>

// Trace lines of the page's keys, off unless QT_LOGGING_RULES="plenmoor.rosters.debug=true".
Q_LOGGING_CATEGORY(lcRosters, "plenmoor.rosters", QtInfoMsg)

namespace {

constexpr int kButtonGap = 5;

// A control set of one control per term shift: the first control stays, clones of an earlier term go, and new
// clones are stacked under it. Answers the first control, shown only when the term has shifts.
template <typename Control, typename MakeClone>
Control* StackPerShift(std::vector<Control*>& set, PagePanel* panel, qsizetype count, MakeClone makeClone) {
    // The clones of the previous term are kept for as many shifts as this one has: making and styling a
    // control costs far more than placing it again.
    const auto wanted = static_cast<std::size_t>(std::max<qsizetype>(count, 1));
    while (set.size() > wanted) {
        Control* clone = set.back();
        set.pop_back();
        panel->RemoveControl(clone);
        delete clone;
    }
    Control* first = set[0];
    for (std::size_t i = 1; i < wanted; ++i) {
        const Control* above = set[i - 1];
        const QRect place(above->x(), above->y() + above->height() + kButtonGap, first->width(),
                          first->height());
        if (i < set.size()) {
            set[i]->setGeometry(place);
            continue;
        }
        Control* clone = makeClone();
        clone->setGeometry(place);
        panel->AddControl(1, clone);
        set.push_back(clone);
    }
    panel->RemoveControl(first);
    if (count > 0)
        panel->AddControl(1, first);
    else
        first->hide();
    return first;
}

} // namespace

// ---- Shift buttons and canvases

void cc_Rosters::PopulateShiftBButtons() {
    const VariantArray shifts = Roster::CurrentTermShifts();
    Roster::ShiftBevelButton* first =
        StackPerShift(mShiftButtons, mControls, shifts.Count(), [this] { return NewShiftButton(); });
    for (qsizetype i = 0; i < shifts.Count(); ++i) {
        mShiftButtons[static_cast<std::size_t>(i)]->Initialize(shifts.At(i).DictionaryValue());
        mShiftButtons[static_cast<std::size_t>(i)]->SetValue(false);
    }
    // A term without shifts has no button to show and nothing to assign.
    const bool any = shifts.Count() > 0;
    first->SetValue(any);
    SetActiveShift(any ? std::optional<Roster::Shift>(Roster::Shift(first->Shift_ID)) : std::nullopt);
    mShiftButtonUbound = any ? shifts.LastIndex() : 0;
}

void cc_Rosters::PopulateShiftCanvases() {
    const VariantArray shifts = Roster::CurrentTermShifts();
    StackPerShift(mShiftCanvases, mControls, shifts.Count(), [this] { return NewShiftCanvas(); });
    for (qsizetype i = 0; i < shifts.Count(); ++i) {
        Roster::ShiftStatsCanvas* canvas = mShiftCanvases[static_cast<std::size_t>(i)];
        canvas->SourceShift.emplace(
            shifts.At(i).DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue());
        canvas->UpdateStatsFromCoverage();
    }
}

void cc_Rosters::RefreshShiftStats(const QList<qint64>& ids) {
    for (Roster::ShiftStatsCanvas* canvas : mShiftCanvases) {
        if (ids.isEmpty() || (canvas->SourceShift && canvas->SourceShift->HasData() &&
                              ids.contains(canvas->SourceShift->Shift_ID())))
            canvas->UpdateStatsFromCoverage();
    }
}

// Only what the change names is recounted, from counts kept in step with the writes.
void cc_Rosters::lb_Roster_ShiftsChanged(const QList<qint64>& ids) {
    mHeader->UpdateHeaderStatistics(ids);
    mDates->viewport()->update();
    RefreshShiftStats(ids);
}

void cc_Rosters::bb_Shift_Action(Roster::ShiftBevelButton* button) {
    for (auto it = mShiftButtons.rbegin(); it != mShiftButtons.rend(); ++it)
        (*it)->SetValue(false);
    button->SetValue(true);
    SetActiveShift(Roster::Shift(button->Shift_ID));
}

// ---- Active shift and mode label

void cc_Rosters::SetActiveShift(const std::optional<Roster::Shift>& shift) {
    mActiveShift = shift;
    mRoster->SetActiveShift(shift);
    mDates->SetActiveShift(shift);
    if (shift && shift->HasData()) {
        mHeader->SetActiveShift(*shift);
        mHeaderFields->SetActiveShift(*shift);
    }
    mHeader->viewport()->update();
    RefreshModeLabel();
}

void cc_Rosters::RefreshModeLabel() {
    const QString kind = mRoster->AssignShiftBlocks() ? QStringLiteral("block") : QStringLiteral("single");
    QString text;
    switch (mRoster->Mode()) {
    case RosterListBox::Modes::AssignShift:
        // Without a shift there is nothing a click could assign.
        if (mActiveShift && mActiveShift->HasData())
            text = QStringLiteral("Assign ") + mActiveShift->Name() + QStringLiteral("(") + kind +
                   QStringLiteral(")");
        break;
    case RosterListBox::Modes::ClearShifts:
        text = QStringLiteral("Clear shifts");
        break;
    case RosterListBox::Modes::SelectShifts:
        text = QStringLiteral("Select shifts");
        break;
    case RosterListBox::Modes::AssignLeave:
        text = QStringLiteral("Assign Leave");
        break;
    case RosterListBox::Modes::ValidationView:
        break;
    }
    mMode->setText(text);
}

// ---- Keyboard

// Only presses and releases are taken: a shortcut override passes on, so that
// Ctrl+S and the Edit shortcuts still reach the menus.
bool cc_Rosters::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void cc_Rosters::keyPressEvent(QKeyEvent* event) {
    Event_KeyDown(event->key());
    event->accept();
}

void cc_Rosters::keyReleaseEvent(QKeyEvent* event) {
    qCDebug(lcRosters).noquote() << "cc_Rosters key up" << event->text();
    event->accept();
}

void cc_Rosters::Event_KeyDown(int key) {
    if (mCurrentStage != Stages::Export)
        return;
    switch (key) {
    case Qt::Key_Up:
        StepShift(-1);
        break;
    case Qt::Key_Down:
        StepShift(+1);
        break;
    case Qt::Key_Left:
        if (mRuleValidation->SelectedSegmentIndex() == 1) {
            mRuleValidation->SetSelectedSegmentIndex(0);
            mRoster->SetValidateRules(true);
        }
        break;
    case Qt::Key_Right:
        if (mRuleValidation->SelectedSegmentIndex() == 0) {
            mRuleValidation->SetSelectedSegmentIndex(1);
            mRoster->SetValidateRules(false);
        }
        break;
    default:
        break;
    }
}

void cc_Rosters::StepShift(int step) {
    const qint64 last = ShiftButtonCount() - 1;
    if (last <= 0 || !mActiveShift)
        return;
    qint64 pressed = 0;
    for (qint64 i = 0; i <= last; ++i) {
        if (bb_Shift(i)->Value()) {
            pressed = i;
            break;
        }
    }
    if (!((step < 0 && pressed > 0) || (step > 0 && pressed < last)))
        return;
    bb_Shift(pressed)->SetValue(false);
    bb_Shift(pressed + step)->SetValue(true);
    SetActiveShift(Roster::Shift(bb_Shift(pressed + step)->Shift_ID));
    mRoster->RecalculateHighlights();
}

// ---- Modifier keys and switches

void cc_Rosters::SetGridModeInExport(qint64 mode) {
    if (mCurrentStage != Stages::Export)
        return;
    mRoster->SetMode(static_cast<RosterListBox::Modes>(mode));
    RefreshModeLabel();
}

void cc_Rosters::RosterModifierKeyTimer_ShiftKeyDown() {
    SetGridModeInExport(static_cast<qint64>(RosterListBox::Modes::AssignLeave));
}

void cc_Rosters::RosterModifierKeyTimer_ShiftKeyUp() {
    SetGridModeInExport(static_cast<qint64>(RosterListBox::Modes::AssignShift));
}

void cc_Rosters::RosterModifierKeyTimer_CtlCmdKeyDown() {
    SetGridModeInExport(static_cast<qint64>(RosterListBox::Modes::SelectShifts));
}

void cc_Rosters::RosterModifierKeyTimer_CtlCmdKeyUp() {
    SetGridModeInExport(static_cast<qint64>(RosterListBox::Modes::AssignShift));
}

void cc_Rosters::sb_AllocationType_Pressed(int segmentIndex) {
    mRoster->SetAssignShiftBlocks(segmentIndex == 0);
    RefreshModeLabel();
}

void cc_Rosters::sb_RuleValidation_Pressed(int segmentIndex) {
    mRoster->SetValidateRules(segmentIndex == 0);
}

// ---- Scrolling, column width, header colours

// The grid leads: the registrar header and the counts follow it sideways, the
// dates column follows it up and down and leads it back.
void cc_Rosters::KeepHeadersInStep() {
    auto follow = [](QScrollBar* leader, QScrollBar* follower) {
        connect(leader, &QScrollBar::valueChanged, follower, [follower](int value) {
            if (follower->value() != value)
                follower->setValue(value);
        });
    };
    follow(mRoster->verticalScrollBar(), mDates->verticalScrollBar());
    follow(mDates->verticalScrollBar(), mRoster->verticalScrollBar());
    follow(mRoster->horizontalScrollBar(), mHeader->horizontalScrollBar());
    follow(mRoster->horizontalScrollBar(), mRegistrars->horizontalScrollBar());
    // A range change can move the grid without a value change reaching the others
    // first.
    connect(mRoster->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { mDates->verticalScrollBar()->setValue(mRoster->verticalScrollBar()->value()); });
}

bool cc_Rosters::ForwardWheel(int deltaX, int deltaY) {
    QScrollBar* horizontal = mRoster->horizontalScrollBar();
    QScrollBar* vertical = mRoster->verticalScrollBar();
    horizontal->setValue(horizontal->value() + deltaX);
    vertical->setValue(vertical->value() + deltaY);
    return true;
}

void cc_Rosters::sl_ColumnWidth_ValueChanged() {
    const int width = mColumnWidth->value();
    QStringList widths;
    for (qint64 j = 0; j < mRoster->ColumnCount(); ++j)
        widths.append(QString::number(width));
    const QString joined = widths.join(QLatin1Char(','));
    mRegistrars->SetColumnWidths(joined);
    mHeader->SetColumnWidths(joined);
    mRoster->SetColumnWidth(width);
}

bool cc_Rosters::lb_Registrars_CellBackgroundPaint(QPainter& g, const QSize& cell, int, int column) {
    QString year;
    if (column >= 0 && column < mRegistrars->ColumnCount() && mRegistrars->RowCount() > 2)
        year = mRegistrars->CellValueAt(2, column);
    quint32 colour = 0x00FFFFFF;
    if (year.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0)
        colour = 0xAA00FF00;
    else if (year == QLatin1String("2") || year == QLatin1String("3") || year == QLatin1String("4"))
        colour = 0xAA0000FF;
    else if (year.compare(QLatin1String("PF"), Qt::CaseInsensitive) == 0)
        colour = 0xAAFF0000;
    g.fillRect(QRect(QPoint(0, 0), cell), Module_Global::ColorFromTransparencyARGB(colour));
    return false;
}
