package com.korvelund.util;

import java.util.ArrayList;
import java.util.List;

// Stands in for the app's Java part in the JVM test: answers the native core's calls and records them.
public class ZvJniHelper {
    public static final List<String> calls = new ArrayList<>();
    public static String storage = System.getProperty("java.io.tmpdir") + "/";

    public static boolean isIpad() { calls.add("isIpad"); return false; }
    public static String getIconPath() { calls.add("getIconPath"); return storage; }
    public static String getEMEI() { calls.add("getEMEI"); return "860000000000001"; }
    public static String getVision() { calls.add("getVision"); return "1.0.0"; }
    public static String getStringConfig(String key) { calls.add("getStringConfig:" + key); return ""; }
    public static int getIntConfig(String key) { calls.add("getIntConfig:" + key); return 0; }
    public static void recharge(int kind, int game, int user, float amount, String product) {
        calls.add("recharge:" + kind + "," + game + "," + user + "," + amount + "," + product);
    }
    public static void openHttpWeb(String url) { calls.add("openHttpWeb:" + url); }
}
