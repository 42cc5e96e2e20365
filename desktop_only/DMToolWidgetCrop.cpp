// The crop tool works on fractions of the photo's sides, as the crop mod stores them, and
// keeps every frame at least 1 % (and one pixel) of the photo on each axis: edges that met
// or crossed would leave the geometry nothing to divide by downstream.

#include "desktop_only/DMToolWidgetCrop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QMouseEvent>
#include <QPainter>

#include "desktop_only/DMMediaWidget.h"
#include "mods/ModParameter.h"

namespace {

// Distance in widget pixels at which the pointer still counts as being on an edge, measured to
// both sides of it.
constexpr double kTolerance = 20.0;

// The result has no owner yet: the constructor puts it in ownedParameters, which gets it deleted
// with the tool.
ModParameter* newButton(const char* name, int id)
{
    auto* p = new ModParameter(GrowString(name), true);
    p->value = new ImageModVariableDataButton(id);
    return p;
}

// Landscape against portrait: one above 1, the other below.
bool differentSides(double a, double b)
{
    // Exactly 1 lies on neither side, so a square is not turned: 1.5 against 0.8 answers true, 1.5
    // against 1.0 false.
    return (a > 1.0 && b < 1.0) || (a < 1.0 && b > 1.0);
}

float clamp01(float v)
{
    // The negated test also sends a value that is not a number to 0; written as v <= 0 it would
    // let one through.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

void writeFloat(ModParameter* p, float v)
{
    if (!p)
        return;
    // asFloat is used unchecked on the next line, so the entry must hold a float by then.
    p->ensureFloat();
    p->asFloat()->value = v;
}

// A Straighten value from a file: not a number reads as 0, a turn beyond half a circle as
// the same turn within -180..180.
float saneStraighten(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    // Taken to the nearest multiple of 360: 200 becomes -160 and 270 becomes -90.
    if (degrees < -180.0f || degrees > 180.0f)
        return std::remainder(degrees, 360.0f);
    return degrees;
}

enum Highlight { None, LeftSide, RightSide, TopSide, BottomSide, TopLeft, BottomLeft, TopRight, BottomRight };

} // namespace

// The aspect and straighten entries are those of controlsCrop, so they go into parameterList
// alone; only the two buttons made here go into ownedParameters as well.
DMToolWidgetCrop::DMToolWidgetCrop(QWidget* parent) : DMToolWidget(parent)
{
    aspectParameter = controlsCrop.aspectEntry;
    customAspectParameter = controlsCrop.customAspectEntry;
    straightenParameter = controlsCrop.straightenEntry;
    resetParameter = newButton("Reset", 0);
    doneParameter = newButton("Done", 1);
    for (ModParameter* p : {aspectParameter, customAspectParameter, straightenParameter, resetParameter, doneParameter})
        parameterList.push(p);
    ownedParameters.push(resetParameter);
    ownedParameters.push(doneParameter);

    // A single-shot timer is no longer active when it times out, so the repaint it asks for leaves
    // the grid out.
    straightenTimer.setSingleShot(true);
    straightenTimer.setInterval(500);
    connect(&straightenTimer, &QTimer::timeout, this, [this] { update(); });

    framePen = QPen(QColor(255, 255, 255, 128), 1);
    framePen.setCosmetic(true);
    highlightPen = QPen(QColor(255, 0, 0), 2);
    highlightPen.setCosmetic(true);
    gridPen = QPen(QColor(200, 200, 200, 0), 1);
    gridPen.setCosmetic(true);
    shadeBrush = QBrush(QColor(0, 0, 0, 220));
    cornerBrush = QBrush(Qt::white);
    highlightCornerBrush = QBrush(QColor(255, 0, 0));
}

DMToolWidgetCrop::~DMToolWidgetCrop() = default;

DMMediaWidget* DMToolWidgetCrop::viewer() const
{
    // Null when there is no parent or it is of another class; the callers test for that and do
    // without the preview or the photo's size.
    return qobject_cast<DMMediaWidget*>(parentWidget());
}

void DMToolWidgetCrop::setPreviewRotation(float degrees)
{
    if (DMMediaWidget* v = viewer())
        v->setPreviewRotation(degrees);
}

float DMToolWidgetCrop::minimumFrameX() const
{
    const DMMediaWidget* v = viewer();
    // Without a photo a width of 100 is used, where 1 % and one pixel are the same share. On a
    // photo 50 pixels wide the pixel is the larger, 0.02.
    return minimumCropShare(v && v->mediaWidth() > 0 ? v->mediaWidth() : 100);
}

float DMToolWidgetCrop::minimumFrameY() const
{
    const DMMediaWidget* v = viewer();
    return minimumCropShare(v && v->mediaHeight() > 0 ? v->mediaHeight() : 100);
}

// ---- the tool's operations ----

void DMToolWidgetCrop::startEditing(ImageMod* mod)
{
    // A null mod or one of another class leaves editedCrop null; the tool then works on
    // controlsCrop as it stands and finishEditing writes nothing back.
    editedCrop = dynamic_cast<ImageModCrop*>(mod);
    if (editedCrop)
        controlsCrop.assignFrom(*editedCrop);

    left = cropEdgeFraction(controlsCrop, 1);
    right = cropEdgeFraction(controlsCrop, 2);
    top = cropEdgeFraction(controlsCrop, 3);
    bottom = cropEdgeFraction(controlsCrop, 4);
    // Stored edges may have met or crossed, so the frame is opened to the minimum before it is
    // painted or written; the larger margin gives way.
    keepMinimumCropFrame(left, right, minimumFrameX(), left >= right);
    keepMinimumCropFrame(top, bottom, minimumFrameY(), top >= bottom);
    hoverLeft = hoverRight = hoverTop = hoverBottom = hoverMove = false;
    leftButtonHeld = false;

    const float angle = saneStraighten(floatParameterValue(*straightenParameter));
    // A value that is not a number is unequal to everything, so it too is replaced in the entry by
    // the cleaned angle.
    if (angle != floatParameterValue(*straightenParameter))
        writeFloat(straightenParameter, angle);
    if (DMMediaWidget* v = viewer()) {
        // Must be read before the tool sets its own rotation, because finishEditing puts this
        // value back.
        savedPreviewRotation = v->previewRotation;
        v->setPreviewRotation(angle);
    }
    setMouseTracking(true);

    // Called with its present values because assignFrom may have changed the aspect choice, on
    // which the visibility of the custom entry depends.
    setAdoptedAspect(adoptedAspect, orientationFlip);
    updateCropPixels();
    update();
}

// The viewer's clones are taken while these mods are off, so it shows the whole photo under the
// frame. Only mods that were enabled are remembered; one already off therefore stays off after
// restoreDisplayMods, which has to follow each call.
void DMToolWidgetCrop::prepareDisplayMods(GrowArray<ImageMod*> mods)
{
    for (int32_t i = 0; i < mods.count; ++i) {
        ImageMod* mod = mods.items[i];
        if (mod && mod->enabled
            && (mod->hasRoleTag(RoleCrop) || mod->hasRoleTag(RoleOutputSize) || mod->hasRoleTag(RoleBorder))) {
            mod->enabled = false;
            disabledDisplayMods.push(mod);
        }
    }
}

// Goes by the remembered pointers and not by the argument, so those mods must still exist.
// Clearing the list makes a repeated call harmless to mods switched off since.
void DMToolWidgetCrop::restoreDisplayMods(GrowArray<ImageMod*>)
{
    for (int32_t i = 0; i < disabledDisplayMods.count; ++i)
        disabledDisplayMods.items[i]->enabled = true;
    disabledDisplayMods.clear();
}

// Brings the visible flag in line with the choice before it answers, so one change gives true once
// and the next call gives false. An adopted aspect leaves visibility to setAdoptedAspect.
bool DMToolWidgetCrop::controlsNeedRebuild()
{
    if (adoptedAspect >= 0.0f)
        return false;
    const bool custom = controlsCrop.aspectRatio.isCustom();
    if (!customAspectParameter->visible && custom) {
        customAspectParameter->visible = true;
        return true;
    }
    if (customAspectParameter->visible && !custom) {
        customAspectParameter->visible = false;
        return true;
    }
    return false;
}

void DMToolWidgetCrop::setImageRect(QRectF rect)
{
    imageRect = rect;
    update();
}

void DMToolWidgetCrop::parameterAdjusted(ModParameter* parameter)
{
    if (parameter == doneParameter)
        emit requestToolExit(this);
    if (parameter == resetParameter) {
        for (int i = 1; i <= 4; ++i)
            writeFloat(controlsCrop.parameterAt(i), 0.0f);
        writeFloat(straightenParameter, 0.0f);
        aspectParameter->ensureChoice();
        aspectParameter->asChoice()->selectedIndex = 0;
        // The fractions decide: updateCropPixels below writes them over the edge entries, so
        // clearing the entries alone would bring the old crop back.
        left = right = top = bottom = 0.0f;
        setPreviewRotation(0.0f);
    }
    if (parameter == straightenParameter) {
        setPreviewRotation(saneStraighten(floatParameterValue(*straightenParameter)));
        // Each change restarts the wait, so the grid stays up through a slider drag and goes half
        // a second after the last change.
        straightenTimer.start(500);
    }
    if (parameter == aspectParameter)
        std::printf("changed aspect choice\n");
    updateCropPixels();
    update();
}

void DMToolWidgetCrop::finishEditing()
{
    // assignFrom brings over the aspect and straighten settings; the edges are then written from
    // the fractions the tool worked with.
    if (editedCrop) {
        editedCrop->assignFrom(controlsCrop);
        const float edges[4] = {left, right, top, bottom};
        for (int i = 0; i < 4; ++i)
            writeFloat(editedCrop->parameterAt(1 + i), edges[i]);
    }
    setPreviewRotation(savedPreviewRotation);
    // Dropped once written, so the tool keeps no pointer to a document mod that may go away after
    // the edit.
    editedCrop = nullptr;
    setMouseTracking(false);
    leftButtonHeld = false;
    straightenTimer.stop();
}

void DMToolWidgetCrop::setAdoptedAspect(float aspect, bool flip)
{
    adoptedAspect = aspect;
    orientationFlip = flip;
    // While an aspect is adopted frameAspect passes over the user's choice, so both of its entries
    // are hidden.
    const bool own = !(aspect > 0.0f);
    aspectParameter->visible = own;
    customAspectParameter->visible = own && controlsCrop.aspectRatio.isCustom();
}

// The entries are written first because constrainedCropMargins reads them from controlsCrop.
// Without a viewer they are still written, and the pixel crop keeps its last values.
void DMToolWidgetCrop::updateCropPixels()
{
    const float edges[4] = {left, right, top, bottom};
    for (int i = 0; i < 4; ++i)
        writeFloat(controlsCrop.parameterAt(1 + i), edges[i]);
    const DMMediaWidget* v = viewer();
    if (!v)
        return;
    const int W = v->mediaWidth();
    const int H = v->mediaHeight();
    CropFractions m;
    constrainedCropMargins(controlsCrop, W, H, &m);
    // The casts drop the fraction. A photo 4000 wide with margins of 0.125 left and right gives
    // cropX 500 and cropWidth 0.75 * 4000 = 3000.
    cropX = int(float(W) * m.left);
    cropY = int(float(H) * m.top);
    cropWidth = int((1.0f - (m.left + m.right)) * float(W));
    cropHeight = int((1.0f - (m.top + m.bottom)) * float(H));
}

float DMToolWidgetCrop::frameAspect() const
{
    const float a = adoptedAspect > 0.0f ? adoptedAspect : controlsCrop.aspectRatio.ratio();
    // A ratio that is zero, negative or not finite reads as no aspect, so callers may divide by
    // the result once they have found it above 0.
    return a > 0.0f && std::isfinite(a) ? a : 0.0f;
}

// ---- hover and drag ----

bool DMToolWidgetCrop::updateHover(QPointF p)
{
    const double x = imageRect.x(), y = imageRect.y(), w = imageRect.width(), h = imageRect.height();
    // Edges in widget coordinates: with x = 100, w = 800 and left = 0.25, L is 300, and the
    // pointer is on that edge between 280 and 320, both excluded.
    const double L = x + left * w, R = x + w - right * w, T = y + top * h, B = y + h - bottom * h;
    const bool wasLeft = hoverLeft, wasRight = hoverRight, wasTop = hoverTop, wasBottom = hoverBottom,
               wasMove = hoverMove;
    const bool inRows = T - kTolerance < p.y() && p.y() < B + kTolerance;
    const bool inColumns = L - kTolerance < p.x() && p.x() < R + kTolerance;
    // Two neighbouring flags together make a corner. In a frame less than 40 pixels across,
    // opposite edges can be set together too.
    hoverLeft = std::fabs(p.x() - L) < kTolerance && inRows;
    hoverRight = std::fabs(p.x() - R) < kTolerance && inRows;
    hoverTop = std::fabs(p.y() - T) < kTolerance && inColumns;
    hoverBottom = std::fabs(p.y() - B) < kTolerance && inColumns;
    // A frame partly outside the widget is not moved: a drag inside it pans the viewer.
    const double maxX = width() - 1, maxY = height() - 1;
    const bool wholeFrameShown = L >= 0 && L <= maxX && R >= 0 && R <= maxX && T >= 0 && T <= maxY && B >= 0 && B <= maxY;
    hoverMove = !(hoverLeft || hoverRight || hoverTop || hoverBottom) && L < p.x() && p.x() < R && T < p.y()
                && p.y() < B && wholeFrameShown;
    return wasLeft != hoverLeft || wasRight != hoverRight || wasTop != hoverTop || wasBottom != hoverBottom
           || wasMove != hoverMove;
}

// Takes the move as shares of the photo's sides. Margins that reach a limit are stored as exactly
// 0 or 1, which lets the blocked tests compare with ==. c, the frame's aspect on screen, is taken
// before either axis moves, so both judge by the shape at the start.
void DMToolWidgetCrop::moveFrame(double dx, double dy)
{
    const double w = imageRect.width(), h = imageRect.height();
    const double frameH = (1.0 - top - bottom) * h;
    const double c = frameH > 0.0 ? (1.0 - left - right) * w / frameH : 1.0;
    const double A = frameAspect();
    // Slack of nine tenths of a widget pixel along the longer side, which keeps a shrunken frame
    // just above the size the aspect needs.
    const double D = 0.9 / std::max(w, h);
    auto target = [&] { return orientationFlip && differentSides(A, c) ? 1.0 / A : A; };

    float& l = left;
    float& r = right;
    const bool blockedX = (l == 0.0f && dx < 0) || (l == 1.0f && dx > 0) || (r == 0.0f && dx > 0) || (r == 1.0f && dx < 0);
    if (!blockedX) {
        // One margin gains what the other loses, and an overshoot is handed across, so the width
        // holds. From left 0.1 and right 0.3, dx = -0.15 gives -0.05 and 0.45, then 0 and 0.4:
        // still 0.6 wide.
        l += float(dx);
        r -= float(dx);
        if (l > 1.0f) { r += l - 1.0f; l = 1.0f; }
        if (l < 0.0f) { r += l; l = 0.0f; }
        if (r > 1.0f) { l += r - 1.0f; r = 1.0f; }
        if (r < 0.0f) { l += r; r = 0.0f; }
    } else if (A > 0.0) {
        const double t = target();
        // The frame lies against the side but is wider than the aspect needs, with the crop
        // centred in it. Drawing in the far edge lets the crop slide on. On a square photo with
        // top and bottom 0.25, aspect 1 and no side margins, dx = -0.1 makes right 0.1 and moves
        // the crop's centre from 0.5 to 0.45; J stops right just under 0.5.
        if (t < c) {
            l += float(dx);
            r -= float(dx);
            const float J = float(1.0 - (1.0 - (top + bottom) + D) * t * h / w);
            if (l < 0.0f) { l = 0.0f; r = std::min(r, J); }
            if (r < 0.0f) { r = 0.0f; l = std::min(l, J); }
        }
    }

    float& tp = top;
    float& bt = bottom;
    const bool blockedY = (tp == 0.0f && dy < 0) || (tp == 1.0f && dy > 0) || (bt == 0.0f && dy > 0) || (bt == 1.0f && dy < 0);
    if (!blockedY) {
        tp += float(dy);
        bt -= float(dy);
        if (tp > 1.0f) { bt += tp - 1.0f; tp = 1.0f; }
        if (tp < 0.0f) { bt += tp; tp = 0.0f; }
        if (bt > 1.0f) { tp += bt - 1.0f; bt = 1.0f; }
        if (bt < 0.0f) { tp += bt; bt = 0.0f; }
    } else if (A > 0.0) {
        const double t = target();
        // The same for rows, where the room to slide exists when the frame is taller than the
        // aspect needs; K is the far margin at which that room is used up.
        if (t > c) {
            tp += float(dy);
            bt -= float(dy);
            const float K = float(1.0 - ((1.0 - (left + right) + D) / t) * w / h);
            if (tp < 0.0f) { tp = 0.0f; bt = std::min(bt, K); }
            if (bt < 0.0f) { bt = 0.0f; tp = std::min(tp, K); }
        }
    }
}

void DMToolWidgetCrop::mousePressEvent(QMouseEvent* event)
{
    // An ignored press goes on to the parent widget, which is how one away from the frame reaches
    // the viewer.
    if (!(hoverLeft || hoverRight || hoverTop || hoverBottom || hoverMove)) {
        event->ignore();
        return;
    }
    leftButtonHeld = (event->buttons() & Qt::LeftButton) != 0;
    lastX = event->pos().x();
    lastY = event->pos().y();
    event->accept();
    update();
}

void DMToolWidgetCrop::mouseReleaseEvent(QMouseEvent* event)
{
    if (!(hoverLeft || hoverRight || hoverTop || hoverBottom || hoverMove)) {
        event->ignore();
        return;
    }
    // On a release buttons() no longer holds the button let go, so letting go of the left one ends
    // the drag.
    leftButtonHeld = (event->buttons() & Qt::LeftButton) != 0;
    update();
}

void DMToolWidgetCrop::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->localPos();
    const bool anyFlag = hoverLeft || hoverRight || hoverTop || hoverBottom || hoverMove;
    // Hover is worked out only while the left button is up, so a drag keeps the edges it took hold
    // of even when the pointer strays from them.
    if (!(event->buttons() & Qt::LeftButton)) {
        if (updateHover(p))
            update();
        event->ignore();
        return;
    }
    if (!leftButtonHeld || !anyFlag) {
        event->ignore();
        return;
    }
    event->accept();
    const double w = imageRect.width(), h = imageRect.height();
    // 40 pixels over a photo shown 800 wide are 0.05. An empty image rect gives no movement
    // instead of a division by zero.
    const double dx = w > 0.0 ? (p.x() - lastX) / w : 0.0;
    const double dy = h > 0.0 ? (p.y() - lastY) / h : 0.0;
    // Moved on even when a limit holds the edge, so turning back moves the edge at once, not only
    // when the pointer is over it again.
    lastX = p.x();
    lastY = p.y();

    if (!hoverMove) {
        if (hoverLeft)
            left += float(dx);
        // right and bottom count inwards from the far sides, hence the minus.
        if (hoverRight)
            right -= float(dx);
        if (hoverTop)
            top += float(dy);
        if (hoverBottom)
            bottom -= float(dy);
    } else {
        moveFrame(dx, dy);
    }
    // The range comes first, then the minimum frame, and only then updateCropPixels, which passes
    // the fractions on to controlsCrop.
    left = clamp01(left);
    right = clamp01(right);
    top = clamp01(top);
    bottom = clamp01(bottom);
    // The edge being dragged stops at the minimum frame; a moved frame gives on its wider side.
    keepMinimumCropFrame(left, right, minimumFrameX(), hoverMove ? left >= right : hoverLeft);
    keepMinimumCropFrame(top, bottom, minimumFrameY(), hoverMove ? top >= bottom : hoverTop);
    updateCropPixels();
    update();
}

void DMToolWidgetCrop::leaveEvent(QEvent*)
{
    // Otherwise the last edge under the pointer would stay red after it has left.
    hoverLeft = hoverRight = hoverTop = hoverBottom = false;
    update();
}

// ---- painting ----

DMToolWidgetCrop::Frame DMToolWidgetCrop::constrainedFrame() const
{
    const double x = imageRect.x(), y = imageRect.y(), w = imageRect.width(), h = imageRect.height();
    Frame f;
    f.left = x + w * left;
    // The 1.0 puts the line on the photo's last pixel: x = 0, w = 800 and right = 0 give 799.
    f.right = x + w - w * right - 1.0;
    f.top = y + h * top;
    f.bottom = y + h - h * bottom - 1.0;
    if (f.left > f.right)
        std::swap(f.left, f.right);
    if (f.top > f.bottom)
        std::swap(f.top, f.bottom);
    double A = frameAspect();
    const double fw = f.right - f.left, fh = f.bottom - f.top;
    if (A > 0.0 && fw > 0.0 && fh > 0.0) {
        const double b = fw / fh;
        if (orientationFlip && differentSides(A, b))
            A = 1.0 / A;
        // A frame of 600 by 300 held to 1.5 has b = 2, so insetX is (600 - 450) / 2 = 75 on each
        // side; one of 300 by 600 with the flip allowed gets insetY 75.
        if (b > A)
            f.insetX = (fw - A * fh) / 2.0;
        else if (b < A)
            f.insetY = (fh - fw / A) / 2.0;
    }
    return f;
}

void DMToolWidgetCrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Frame f = constrainedFrame();
    const double cl = f.left + f.insetX, cr = f.right - f.insetX;
    const double ct = f.top + f.insetY, cb = f.bottom - f.insetY;
    const double W = width(), H = height();

    painter.setPen(Qt::NoPen);
    painter.setBrush(shadeBrush);
    // The side strips take the full height and the other two only the width between, so the
    // translucent shade is nowhere laid on twice.
    painter.drawRect(QRectF(0, 0, cl, H));
    painter.drawRect(QRectF(cr, 0, W - cr, H));
    painter.drawRect(QRectF(cl, 0, cr - cl, ct));
    painter.drawRect(QRectF(cl, cb, cr - cl, H - cb));
    painter.setBrush(Qt::NoBrush);

    const bool gridShown = leftButtonHeld || straightenTimer.isActive();
    gridPen.setColor(QColor(200, 200, 200, gridShown ? 255 : 0));
    if (gridShown) {
        painter.setPen(gridPen);
        for (const double k : {1.0 / 3.0, 0.5, 2.0 / 3.0}) {
            const int gx = int(cl + (cr - cl) * k);
            const int gy = int(ct + (cb - ct) * k);
            painter.drawLine(gx, int(ct), gx, int(cb));
            painter.drawLine(int(cl), gy, int(cr), gy);
        }
    }

    // Outlines the crop the aspect leaves; without an inset it would coincide with the outer frame
    // drawn below.
    if (f.insetX > 0.0 || f.insetY > 0.0) {
        painter.setPen(framePen);
        painter.drawLine(QPointF(cl, ct), QPointF(cr, ct));
        painter.drawLine(QPointF(cl, cb), QPointF(cr, cb));
        painter.drawLine(QPointF(cl, ct), QPointF(cl, cb));
        painter.drawLine(QPointF(cr, ct), QPointF(cr, cb));
    }

    // Single edges are tested first and only without a neighbour, which leaves the pairs to the
    // corners.
    Highlight lit = None;
    if (hoverLeft && !hoverTop && !hoverBottom)
        lit = LeftSide;
    else if (hoverRight && !hoverTop && !hoverBottom)
        lit = RightSide;
    else if (hoverTop && !hoverLeft && !hoverRight)
        lit = TopSide;
    else if (hoverBottom && !hoverLeft && !hoverRight)
        lit = BottomSide;
    else if (hoverLeft && hoverTop)
        lit = TopLeft;
    else if (hoverLeft && hoverBottom)
        lit = BottomLeft;
    else if (hoverRight && hoverTop)
        lit = TopRight;
    else if (hoverRight && hoverBottom)
        lit = BottomRight;

    const double L = f.left, R = f.right, T = f.top, B = f.bottom;
    auto side = [&](Highlight which, QPointF a, QPointF b) {
        painter.setPen(lit == which ? highlightPen : framePen);
        painter.drawLine(a, b);
    };
    side(TopSide, QPointF(L, T), QPointF(R, T));
    side(BottomSide, QPointF(L, B), QPointF(R, B));
    side(LeftSide, QPointF(L, T), QPointF(L, B));
    side(RightSide, QPointF(R, T), QPointF(R, B));

    // Turned on only now, so that the straight lines above are drawn without smoothing and the
    // round handles with it.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    auto corner = [&](Highlight which, QPointF centre) {
        painter.setBrush(lit == which ? highlightCornerBrush : cornerBrush);
        painter.drawEllipse(centre, 5.0, 5.0);
    };
    corner(TopLeft, QPointF(L + 1, T + 1));
    corner(TopRight, QPointF(R, T + 1));
    corner(BottomLeft, QPointF(L + 1, B));
    corner(BottomRight, QPointF(R, B));

    if (leftButtonHeld) {
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        const QString text = QString("%1, %2\n%3 x %4").arg(cropX).arg(cropY).arg(cropWidth).arg(cropHeight);
        const QRect box = QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, text);
        // Beside the frame's right edge, or pulled inside the widget: at width 800 with R = 790
        // and a box of 60, 800 becomes 730. The lower limit of 10 comes last so that the start of
        // the text shows even in a tiny widget.
        int lx = int(R) + 10, ly = int(T);
        if (lx + box.width() > width())
            lx = width() - 10 - box.width();
        if (ly + box.height() > height())
            ly = height() - 10 - box.height();
        lx = std::max(lx, 10);
        ly = std::max(ly, 10);
        painter.setPen(Qt::white);
        painter.drawText(QRect(lx, ly, box.width(), box.height()), Qt::AlignLeft, text);
    }
}
