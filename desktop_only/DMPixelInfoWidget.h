// DMPixelInfoWidget: the pixel inspector's content: the colour and position of the pixel
// under the pointer, with a large swatch, and up to three recently clicked pixels, each
// with a small swatch and its values.
#pragma once

#include <QWidget>

#include "desktop_only/PixelSample.h"
#include "dunmarrow_std_core/data/GrowArray.h"

class QLabel;

// A recently clicked pixel as the last pass has it.
struct RecentPixelValue {
    int x = 0;  // output pixels
    int y = 0;
    float red = 0.0f;  // 0..255
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 255.0f;
};

class DMPixelInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit DMPixelInfoWidget(QWidget* parent = nullptr);
    ~DMPixelInfoWidget() override;

    // Rebuilds every label from the current pixel and the recent values.
    void updateText();
    // Stores the pixel (invalid: the pointer is over no picture), then updateText and a repaint.
    void setCurrentPixel(const PixelSample& pixel);
    // Replaces the recent values; the caller refreshes.
    void setRecentPixels(const GrowArray<RecentPixelValue>& values);

    const PixelSample& currentPixel() const { return current_; }
    const GrowArray<RecentPixelValue>& recentPixels() const { return recent_; }

    // Layout, in logical pixels.
    static constexpr int kMargin = 10;
    static constexpr int kLargeSwatch = 46;
    static constexpr int kSmallSwatch = 12;
    static constexpr int kRecentIndent = 18;
    static constexpr int kSwatchGap = 10;
    static constexpr int kRowHeight = 18;
    static constexpr int kRecentRows = 3;
    static constexpr int kTextColumn = kMargin + kLargeSwatch + kSwatchGap;

    // Red, green, blue and alpha.
    QLabel* captionLabels[4];
    QLabel* valueLabels[4];
    QLabel* positionLabel;
    QLabel* recentCaptionLabel;
    QLabel* recentRowLabels[kRecentRows];

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PixelSample current_;
    GrowArray<RecentPixelValue> recent_;
};
