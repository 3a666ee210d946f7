package com.korvelund.util;

import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// Stands in for the app's Java part in the JVM tests: answers the native core's calls and records them.
public class ZvJniHelper {
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    public static String storage = System.getProperty("java.io.tmpdir") + "/";
    public static final Map<String, String> stringConfig = new HashMap<>();
    public static int startOtherAppResult = 0;

    public static boolean isIpad() { calls.add("isIpad"); return false; }
    public static String getIconPath() { calls.add("getIconPath"); return storage; }
    public static String getEMEI() { calls.add("getEMEI"); return "860000000000001"; }
    public static String getVision() { calls.add("getVision"); return "1.0.0"; }
    public static String getStringConfig(String key) {
        calls.add("getStringConfig:" + key);
        String v = stringConfig.get(key);
        return v == null ? "" : v;
    }
    public static int getIntConfig(String key) { calls.add("getIntConfig:" + key); return 0; }
    public static void recharge(int kind, int game, int user, float amount, String product) {
        calls.add("recharge:" + kind + "," + game + "," + user + "," + amount + "," + product);
    }
    public static void openHttpWeb(String url) { calls.add("openHttpWeb:" + url); }
    public static void startSDKPay(int order, int user, int amount, String account, int score) {
        calls.add("startSDKPay:" + order + "," + user + "," + amount + "," + account + "," + score);
    }
    public static void weiXinShare(int kind, String title, String text, String link, String icon) {
        calls.add("weiXinShare:" + kind + "," + title + "," + text + "," + link + "," + icon);
    }
    public static int startOtherApp(String cls, String account, String password) {
        calls.add("startOtherApp:" + cls + "," + account);
        return startOtherAppResult;
    }
    public static void updateIcon(int version, int game, String url) {
        calls.add("updateIcon:" + version + "," + game + "," + url);
    }
    public static int isWithType(String text, int type) { calls.add("isWithType:" + type); return text.length() >= 6 ? 1 : 0; }
    public static void yiDongSMSResultOK(int ok) { calls.add("yiDongSMSResultOK:" + ok); }
    public static void sendUserInfo(String account, String nickname) { calls.add("sendUserInfo:" + account + "," + nickname); }

    // The native core's entry points.
    public static native void returnToLoginLayer();
    public static native void setSocketPort(int port);
    public static native void setSpreaderName(String name);
    public static native void exitApp();
    public static native void stopAllAction();
    public static native void startAllAction();
    public static native void showZFBLiBao();
    public static native void otherStartThis(String account, String password);
    public static native void changeKeFuIcon();
    public static native void rechargeComplete();
    public static native void helperCallBack(String code);
    public static native void getSDKZFOrder(int money, String channel);
    public static native void sendSDKAccount(String account);
    public static native void sendMSDKAccount(String account, String nickname, String city, int sex);
    public static native void weiXinShareSuccess(int type, String text);
}
