package com.korvelund.lib;

// The GL view's renderer natives of the native core.
public class ZvRenderer {
    public static native void nativeInit(int width, int height);
    public static native void nativeRender();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native String nativeRunningScene();
}
