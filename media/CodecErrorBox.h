#pragma once
// The "Error" message box of the image codec paths.

#include "dunmarrow_std_core/data/DMString.h"

// Shows the message in a box without an owner window, titled "Error", with one OK
// button, when called on the GUI thread of a running application; anywhere else (a
// render thread, a program without widgets) the message goes to standard error, so no
// widget is ever touched off the GUI thread.
void showCodecErrorBox(const DMString& message);

// While one lives, the codec paths on this thread report nothing: a caller that reports
// its own failures (an effect loading a picture at every render) keeps them quiet.
class CodecErrorBoxSilence {
public:
    CodecErrorBoxSilence();
    ~CodecErrorBoxSilence();
    CodecErrorBoxSilence(const CodecErrorBoxSilence&) = delete;
    CodecErrorBoxSilence& operator=(const CodecErrorBoxSilence&) = delete;
};
