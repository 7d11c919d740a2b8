#pragma once

// Answers a modal widget from inside its own loop, as a person at the screen would.
#include <QApplication>
#include <QTimer>

#include <functional>

namespace TestLib {

// Runs answer on the next modal widget that shows (a dialog or a message box).
inline void whenModal(std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

} // namespace TestLib
