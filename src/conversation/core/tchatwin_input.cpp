#include "conversation/core/tchatwin.h"

namespace kivo {

void Tchatwin::EnterPressed() {}
void Tchatwin::AltEnterPressed() {}
void Tchatwin::TabPressed() {}
void Tchatwin::OtherKeyPressed() {}
void Tchatwin::MultiLineTimer() {}
void Tchatwin::ColorSelected(int) {}
void Tchatwin::ActionButton() {}
void Tchatwin::PartChannelSelected() {}
void Tchatwin::ChannelModesSelected() {}
void Tchatwin::ReloadTopicSelected() {}

} // namespace kivo
