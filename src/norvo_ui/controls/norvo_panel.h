#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace norvo {

class NorvoBevel;
class NorvoPanelHeader;

/**
 * @brief A bevelled card with a tappable header and a body shown while open.
 *
 * The panel does not fold itself: a header tap emits tapped() and the owner
 * decides (NorvoFoldCard flips and remembers). Opening and closing animate the
 * body's height over 200 ms, the body staying anchored at the top.
 */
class NorvoPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFoldMs = 200;

    /** `icon` is a symbol name; the panel takes ownership of `child` (the body; may be null). */
    NorvoPanel(const QString& icon, const QString& title, QWidget* child, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QString summary() const;
    void setSummary(const QString& summary);
    bool isAlert() const;
    void setAlert(bool alert);
    QString title() const;

    NorvoPanelHeader* header() const { return m_header; }
    QWidget* child() const { return m_child; }

Q_SIGNALS:
    /** The header was tapped (by pointer, keyboard or assistive technology). */
    void tapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int bodyTarget() const;
    void setBodyHeight(int height);

    NorvoBevel* m_bevel;
    NorvoPanelHeader* m_header;
    QWidget* m_body;
    QWidget* m_child;
    bool m_open = false;
    QVariantAnimation m_fold;
};

} // namespace norvo
