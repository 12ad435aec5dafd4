#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

class QScrollArea;
class QVBoxLayout;

namespace norvo {

/** @brief One large tile of a menu sheet. */
struct NorvoMenuItem
{
    QString icon;
    QColor colour;
    QString label;
    std::optional<QString> subtitle;
    QVariant value;
    // Drawn in the error colour whatever `colour` says.
    bool danger = false;
};

/** @brief A titled, scrollable column of large tiles; tapping one closes the sheet with its value. */
class NorvoMenuSheet : public QWidget
{
    Q_OBJECT
public:
    NorvoMenuSheet(const QString& title, const std::vector<NorvoMenuItem>& items,
                   QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
};

/**
 * A bottom sheet with a grab handle holding a NorvoMenuSheet. Completes with
 * the chosen item's value, or a null value when dismissed or when there is
 * no page stack above `context`.
 */
QCoro::Task<QVariant> showNorvoMenuSheet(QWidget* context, std::vector<NorvoMenuItem> items,
                                         QString title);

} // namespace norvo
