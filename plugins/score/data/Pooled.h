// The score data's objects made per group (groups, score objects, performance events and
// blocks) come from the small-block pool of the class library: a song loaded after another
// takes the blocks the last one gave back instead of faulting fresh pages in.
#pragma once

#include <new>

#include "platform/afx/Pool.h"

// The pool's operator new and delete, and the form without exceptions that the commands use
// (null when no block can be had).
#define SCORE_POOLED AFX_POOLED_NOTHROW
