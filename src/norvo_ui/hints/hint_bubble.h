#pragma once

#include <QFont>
#include <QWidget>

namespace norvo {

/** @brief One speech bubble of the hints overlay: a control's tooltip, up to three lines. */
class HintBubble : public QWidget
{
    Q_OBJECT
public:
    HintBubble(const QString& message, const QFont& font, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    QFont font() const { return m_font; }
    void setTextFont(const QFont& font);

    /** The bubble brought to the front wears a white border. */
    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen);

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_message;
    QFont m_font;
    bool m_chosen = false;
};

} // namespace norvo
