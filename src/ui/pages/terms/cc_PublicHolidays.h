// The Public Holidays page: the holidays of the chosen year and the undated ones, an editor that writes each
// change at once, and the check of the public-holiday service for the year's holidays.
#pragma once

#include "core/base/Variant.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class CalendarChooserButton;
class EditableListBox;
class ProgramPopupMenu;
class ProgramTextField;
class QLabel;
class QPushButton;
class WebRequestRunner;

class cc_PublicHolidays : public QWidget {
    Q_OBJECT
public:
    explicit cc_PublicHolidays(QWidget* parent = nullptr);
    ~cc_PublicHolidays() override;

    QString PrimaryKeyName() const { return QStringLiteral("PubHol_ID"); }
    // PubHol_ID to {"SQLDate", "Name"} of each listed holiday.
    const Dictionary& SourceDict() const { return mSourceDict; }
    QString TableName() const { return QStringLiteral("PublicHolidays"); }

    // Refills the list and SourceDict with the selected year's holidays and the undated ones; no row is
    // selected afterwards.
    void RefreshListbox();
    // Adds an undated "New Holiday" and selects it.
    void AddNew();
    void RefreshSingleSelection();
    void ToggleControls(bool enable, bool clear);
    // Writes one column of the selected holiday; a database error is logged and changes nothing.
    void UpdateRecordInfo(const QString& field, const Variant& value);
    // Asks the public-holiday service for the selected year's holidays.
    void SearchForPublicHolidays();

    // What runs the web requests: a modal sheet over the page's window unless replaced (tests).
    using RunnerFactory = std::function<std::unique_ptr<WebRequestRunner>(QWidget* window)>;
    static void SetRunnerFactoryForTesting(RunnerFactory factory);

    EditableListBox* lb_List() const { return mList; }
    QLabel* lbl_TitleSingle() const { return mTitleSingle; }
    ProgramTextField* tf_SQLDate() const { return mDate; }
    ProgramTextField* tf_Name() const { return mName; }
    CalendarChooserButton* ccb_PubHolDate() const { return mDateButton; }
    QPushButton* btn_New() const { return mNew; }
    ProgramPopupMenu* pum_Year() const { return mYear; }
    QPushButton* btn_SearchPubHol() const { return mSearch; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void Event_Open();
    void pum_Year_Open();
    void lb_List_ChangeTriggered();
    void lb_List_ButtonPressed(const QString& name, int row, int column);
    void tf_SQLDate_TextChange();
    void tf_Name_TextChange();
    void ccb_PubHolDate_ReceivedDate(const QDate& d);
    void ccb_PubHolDate_ReceivedClear();

    Dictionary mSourceDict;
    // The day just chosen in the picker: stored as it is, never as re-read from the field's text.
    std::optional<QDate> mPicked;

    EditableListBox* mList = nullptr;
    QLabel* mTitleSingle = nullptr;
    ProgramTextField* mDate = nullptr;
    ProgramTextField* mName = nullptr;
    CalendarChooserButton* mDateButton = nullptr;
    QPushButton* mNew = nullptr;
    ProgramPopupMenu* mYear = nullptr;
    QPushButton* mSearch = nullptr;
};
