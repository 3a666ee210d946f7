// The library's entry points: the load hook and the renderer's native init.
#pragma once

// Called with the surface size each time the GL surface is created.
void zvRendererInit(int width, int height);
