#pragma once

#include "core/citycatalogue.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace toolkit {
class ModalDialog;
class ScrollView;
} // namespace toolkit

namespace nubeska {

class MenuRowText;

/// The content of the city selection dialog: one row per city, the favourites first in bold
/// red, then the other cities in bold blue, each list in the name order; a spacer; "OK" at the
/// right. The lists are fixed when it is made. Up, Down, Page Up, Page Down, Home and End move
/// the focus through the rows, keeping the focused row in view; Enter picks the focused row.
class CitySelectionDialog : public QWidget
{
    Q_OBJECT
public:
    using Choose = std::function<void(const CityRecord &city)>;

    /// Opens the dialog over `window` for the cities of `document` and the given favourites.
    /// A tap on a city hands it to `choose` and then closes the dialog; "OK", Escape and a tap
    /// outside only close it. Without a city list nothing opens and the result is null.
    static toolkit::ModalDialog *open(QWidget *window,
                                      const std::optional<CitiesDocument> &document,
                                      const QList<qint64> &favorites, Choose choose);

    /// The rows, in their order on screen.
    [[nodiscard]] const QList<MenuRowText *> &rows() const { return m_rows; }
    [[nodiscard]] QPushButton *okButton() const { return m_ok; }

    /// The view that scrolls the rows.
    [[nodiscard]] toolkit::ScrollView *scrollView() const { return m_scrollView; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CitySelectionDialog(const QList<CityRecord> &favoriteCities,
                        const QList<CityRecord> &otherCities);

    void addRows(const QList<CityRecord> &cities, const QString &debugPrefix, const QColor &color);
    void focusRow(qsizetype index);
    [[nodiscard]] qsizetype focusedRow() const;

    QList<MenuRowText *> m_rows;
    QPushButton *m_ok = nullptr;
    toolkit::ScrollView *m_scrollView = nullptr;
    QPointer<toolkit::ModalDialog> m_dialog;
    Choose m_choose;
};

} // namespace nubeska
