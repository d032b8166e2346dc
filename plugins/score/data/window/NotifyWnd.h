// The score object's hidden window on the window layer: a never-shown modeless dialog that
// works off the object's pending host notifications when its private message arrives.
#pragma once

namespace zep::score {

// Makes every connected score object of this module create its hidden window.
void InstallNotifyWindow();

}  // namespace zep::score
