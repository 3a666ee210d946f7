// Member-function pointer types through which the engine calls program objects.
#pragma once

namespace zge {
class Ref;
class Node;

using SEL_SCHEDULE = void (Ref::*)(float);
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncND = void (Ref::*)(Node*, void*);
using SEL_CallFuncO = void (Ref::*)(Ref*);
using SEL_MenuHandler = void (Ref::*)(Ref*);

}  // namespace zge

// These casts turn a pointer to a derived class's member into one of Ref, and fail to compile when
// the signature differs. The object it is later called on must really be of that derived class.
#define schedule_selector(S) static_cast<zge::SEL_SCHEDULE>(&S)
#define callfunc_selector(S) static_cast<zge::SEL_CallFunc>(&S)
#define callfuncN_selector(S) static_cast<zge::SEL_CallFuncN>(&S)
#define callfuncND_selector(S) static_cast<zge::SEL_CallFuncND>(&S)
#define callfuncO_selector(S) static_cast<zge::SEL_CallFuncO>(&S)
#define menu_selector(S) static_cast<zge::SEL_MenuHandler>(&S)
