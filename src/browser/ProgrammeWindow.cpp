/*
 * Shows one channel's guide as a filterable list with a details pane below. ShowChannel and Reload
 * call Fill, which reads the programmes into `programmes` and builds one list row for each, in the
 * same order. ApplyFilter then hides rows and picks one, and the list's current-item signal drives
 * ShowDetails. Every lookup from a row number into `programmes` relies on that one-to-one order,
 * so only Fill may rebuild the list.
 */
#include "browser/ProgrammeWindow.h"

#include "browser/GuideService.h"
#include "gui/PlainToolTip.h"
#include "library/GuideFormat.h"
#include "library/ProgrammeListing.h"
#include "settings/CLanguage.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

ProgrammeWindow::ProgrammeWindow(GuideService& g, const CLanguage* p, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , guides(g)
    , pack(p)
{
    setObjectName("IDD_PROGRAMME");
    filter = new QLineEdit(this);
    filter->setObjectName("IDC_PROGRAMME_FILTER");
    filter->setClearButtonEnabled(true);
    list = new QTreeWidget(this);
    list->setObjectName("IDC_PROGRAMME_LIST");
    list->setColumnCount(ColumnCount);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(true);
    // The time column fits its text, the title column starts at 280 pixels and can be dragged, and
    // the episode column, being last, takes the rest.
    list->header()->setSectionResizeMode(TimeColumn, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(TitleColumn, QHeaderView::Interactive);
    list->header()->resizeSection(TitleColumn, 280);
    details = new QLabel(this);
    details->setObjectName("IDC_PROGRAMME_DETAILS");
    details->setWordWrap(true);
    details->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    details->setMinimumHeight(details->fontMetrics().lineSpacing() * 4);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(list, 1);
    layout->addWidget(details);
    resize(720, 480);

    connect(filter, &QLineEdit::textChanged, this, &ProgrammeWindow::ApplyFilter);
    connect(list, &QTreeWidget::currentItemChanged, this, &ProgrammeWindow::ShowDetails);
    // Both children pass their key presses to eventFilter, which routes them between the two.
    filter->installEventFilter(this);
    list->installEventFilter(this);
    // Without a language pack the placeholder and the header labels keep Qt's defaults, and Fill
    // leaves the title and details as they are.
    if (pack) {
        filter->setPlaceholderText(pack->Text(CLanguage::ProgrammeFilter));
        list->setHeaderLabels({pack->Text(CLanguage::ProgrammeTime), pack->Text(CLanguage::ProgrammeTitle),
                               pack->Text(CLanguage::ProgrammeEpisode)});
    }
}

void ProgrammeWindow::ShowChannel(const QString& channelName, std::optional<qint64> guideChannel)
{
    Fill(channelName, guideChannel);
    // Clearing a box that is already empty emits no textChanged, so the filter is applied
    // directly; otherwise clear() reaches ApplyFilter through the connection.
    if (filter->text().isEmpty())
        ApplyFilter();
    else
        filter->clear(); // filters again
    filter->setFocus();
}

void ProgrammeWindow::Reload(const QString& channelName, std::optional<qint64> guideChannel)
{
    Fill(channelName, guideChannel);
    ApplyFilter();
}

void ProgrammeWindow::Fill(const QString& channelName, std::optional<qint64> guideChannel)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 now = guides.Now();
    // Without a guide channel the programmes are emptied, so the window lists no rows.
    programmes = guideChannel ? guides.Guide().Programmes(*guideChannel, guideformat::ListStart(now, zone))
                              : std::vector<GuideProgramme>{};
    currentRow = programmelisting::CurrentIndex(programmes, now);
    if (pack) {
        setWindowTitle(channelName.isEmpty() ? pack->Text(CLanguage::ProgrammeCommand)
                                             : pack->Text(CLanguage::ProgrammeCaption).arg(channelName));
        // An empty name means nothing is playing, and a named channel without programmes has no
        // guide. Otherwise the pane stays empty until a chosen row fills it through ShowDetails.
        if (channelName.isEmpty())
            details->setText(pack->Text(CLanguage::ProgrammeNothingPlaying));
        else if (programmes.empty())
            details->setText(pack->Text(CLanguage::ProgrammeNoGuide).arg(channelName));
        else
            details->clear();
    }
    // Updates pause while every row is replaced, so the list repaints once rather than once for
    // each item.
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(int(programmes.size()));
    const QLocale locale;
    for (const GuideProgramme& p : programmes) {
        auto* item = new QTreeWidgetItem(
            QStringList{programmelisting::DayAndTime(p, zone, locale), p.title, p.subTitle});
        if (!p.description.isEmpty())
            item->setToolTip(TitleColumn, PlainToolTip(p.description));
        rows.append(item);
    }
    list->addTopLevelItems(rows);
    // Only a programme that actually spans now is drawn bold. A currentRow whose programme has
    // ended or not yet begun is still preferred by ApplyFilter, but it is shown in normal weight.
    if (currentRow >= 0 && programmes[size_t(currentRow)].start <= now && programmes[size_t(currentRow)].stop > now) {
        QFont bold = list->font();
        bold.setBold(true);
        for (int column = 0; column < ColumnCount; ++column)
            rows[currentRow]->setFont(column, bold);
    }
    list->setUpdatesEnabled(true);
}

void ProgrammeWindow::SetFilter(const QString& text)
{
    filter->setText(text);
}

void ProgrammeWindow::ApplyFilter()
{
    const QStringList words = programmelisting::FilterWords(filter->text());
    list->setUpdatesEnabled(false);
    QTreeWidgetItem* firstShown = nullptr;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        // The row number indexes `programmes` directly, because Fill built both in the same order.
        const bool keep = programmelisting::Matches(programmes[size_t(row)], words);
        list->topLevelItem(row)->setHidden(!keep);
        if (keep && !firstShown)
            firstShown = list->topLevelItem(row);
    }
    list->setUpdatesEnabled(true);
    // The current programme while it is shown; else the first one kept.
    QTreeWidgetItem* chosen = currentRow >= 0 ? list->topLevelItem(currentRow) : nullptr;
    if (!chosen || chosen->isHidden())
        chosen = words.isEmpty() ? chosen : firstShown;
    if (chosen) {
        list->setCurrentItem(chosen);
        list->scrollToItem(chosen, QAbstractItemView::PositionAtCenter);
    } else {
        // No current item makes ShowDetails return early, so the details pane keeps its last text.
        list->setCurrentItem(nullptr);
    }
}

void ProgrammeWindow::ShowDetails()
{
    QTreeWidgetItem* item = list->currentItem();
    if (!item)
        return;
    // The time line below reuses the row's already formatted day and time.
    const GuideProgramme& p = programmes[size_t(list->indexOfTopLevelItem(item))];
    QString text = p.title;
    if (!p.subTitle.isEmpty())
        text += QStringLiteral(" \u2014 ") + p.subTitle;
    text += u'\n' + item->text(TimeColumn);
    if (!p.description.isEmpty())
        text += QStringLiteral("\n\n") + p.description;
    details->setText(text);
}

QStringList ProgrammeWindow::VisibleTitles() const
{
    QStringList titles;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (!list->topLevelItem(row)->isHidden())
            titles.append(list->topLevelItem(row)->text(TitleColumn));
    }
    return titles;
}

bool ProgrammeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Moving through the list works from the filter; typing in the list
    // goes to the filter.
    if (watched == filter) {
        // Up, Down, Page Up and Page Down typed in the filter move the list's selection and are
        // consumed; every other key edits the filter.
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(list, event);
            return true;
        default:
            break;
        }
    } else if (watched == list && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        filter->setFocus();
        QApplication::sendEvent(filter, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
