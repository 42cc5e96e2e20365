// qtLambdaEventFilter: an event filter that hands each event to a function.
#pragma once

#include <functional>

#include <QObject>

class qtLambdaEventFilter : public QObject {
    Q_OBJECT
public:
    // Answers true to stop an event; an empty function lets every event through.
    using Filter = std::function<bool(QObject* watched, QEvent* event)>;

    // The creator installs the object on the watched object (and usually makes that
    // object the parent, so the filter dies with it).
    qtLambdaEventFilter(QObject* parent, Filter filter);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Filter filter_;
};
