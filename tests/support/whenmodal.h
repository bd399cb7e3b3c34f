#pragma once
// Answering a modal window from a test: the window is found once it shows.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillettest {

// Runs `act` on the modal window of type W as soon as it is showing. Gives up (and
// closes whatever modal window there is) after a few seconds so a test cannot hang.
template <typename W> void whenModal(std::function<void(W *)> act)
{
    auto *timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, act] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start(10);
}

} // namespace quillettest
