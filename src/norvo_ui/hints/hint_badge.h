#pragma once

#include <QWidget>

namespace norvo {

/** @brief The numbered circle on a control whose hint is listed in the leftover box. */
class HintBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 20;

    explicit HintBadge(int number, QWidget* parent = nullptr);
    int number() const { return m_number; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
};

} // namespace norvo
