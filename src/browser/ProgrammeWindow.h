#pragma once

#include "library/ProgrammeGuide.h"

#include <QDialog>
#include <optional>
#include <vector>

class CLanguage;
class GuideService;
class QLabel;
class QLineEdit;
class QTreeWidget;

// A channel's programmes from yesterday to the end of its guide: day and
// time (in the local time zone), title and episode, the description of the
// chosen one below. The programme running now is selected and scrolled into
// view; typing filters the list by title, episode and description.
class ProgrammeWindow : public QDialog {
    Q_OBJECT
public:
    enum Column { TimeColumn, TitleColumn, EpisodeColumn, ColumnCount };

    ProgrammeWindow(GuideService& guides, const CLanguage* pack, QWidget* parent = nullptr);

    // Lists the programmes of `guideChannel` for the channel named
    // `channelName`; without a guide channel (or a channel) it says so.
    // The filter is cleared and has the focus.
    void ShowChannel(const QString& channelName, std::optional<qint64> guideChannel);
    // The same channel's programmes read again (a guide was imported): the
    // filter stays, the programme running now is chosen.
    void Reload(const QString& channelName, std::optional<qint64> guideChannel);
    void SetFilter(const QString& text);

    QTreeWidget* List() const { return list; }
    QLineEdit* Filter() const { return filter; }
    QLabel* Details() const { return details; }
    // The titles of the rows the filter keeps, in order.
    QStringList VisibleTitles() const;
    // The row of the programme running now; -1 when there is none.
    int CurrentRow() const { return currentRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const QString& channelName, std::optional<qint64> guideChannel);
    void ApplyFilter();
    void ShowDetails();

    GuideService& guides;
    const CLanguage* pack;
    QLineEdit* filter = nullptr;
    QTreeWidget* list = nullptr;
    QLabel* details = nullptr;
    std::vector<GuideProgramme> programmes;
    int currentRow = -1;
};
