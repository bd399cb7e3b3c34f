#pragma once
// Day planner of the Schedule tab: for now a plain day grid of working hours.

#include <QString>
#include <QWidget>

namespace quillet {

class DayPlanner : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString styleName READ styleName WRITE setStyleName)
public:
    explicit DayPlanner(QWidget *parent = nullptr);

    QString styleName() const { return m_styleName; }
    void setStyleName(const QString &name);

    static constexpr int FirstHour = 8;
    static constexpr int LastHour = 18;

    QSize sizeHint() const override { return {320, 420}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_styleName;
};

} // namespace quillet
