// DMShuttleInfoWidget: the timeline control's time bubble, floating above its handle.
#pragma once

#include <QString>
#include <QWidget>

class DMShuttleInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit DMShuttleInfoWidget(QWidget* parent);

    void setText(const QString& text);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_ = QStringLiteral("00:00:000");
};
