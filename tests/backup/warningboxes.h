#pragma once
// Answers the program's warning boxes as they come up, for the backup page tests.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace backuptest {

// Answers the warning boxes as they come, in the order given ("Yes", "No", "close",
// "escape"); a box beyond the list is closed. Records every question asked.
class Answerer {
public:
    explicit Answerer(QStringList answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            questions << box->text();
            const QString how = m_answers.isEmpty() ? QStringLiteral("close") : m_answers.takeFirst();
            if (how == QLatin1String("Yes"))
                box->button(QMessageBox::Yes)->click();
            else if (how == QLatin1String("No"))
                box->button(QMessageBox::No)->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        m_timer.start(5);
    }
    QStringList questions;

private:
    QStringList m_answers;
    QTimer m_timer;
};

} // namespace backuptest
