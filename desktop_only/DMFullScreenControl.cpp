#include "desktop_only/DMFullScreenControl.h"

DMFullScreenControl::DMFullScreenControl(QWidget* parent) : QWidget(parent)
{
    // The viewer shows through everywhere the overlay draws nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

DMFullScreenControl::~DMFullScreenControl() = default;

void DMFullScreenControl::syncFromParameter() {}
