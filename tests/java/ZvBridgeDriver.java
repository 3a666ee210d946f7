import com.korvelund.util.ZvJniHelper;

// Calls the native core from a Java thread of its own, as the app's SDK callbacks do.
public class ZvBridgeDriver {
    public static void callFromJavaThread() throws InterruptedException {
        Thread t = new Thread(() -> {
            ZvJniHelper.setSpreaderName("\u63a8\u5e7f\ud83d\ude00");
            ZvJniHelper.setSocketPort(8888);
            ZvJniHelper.showZFBLiBao();
            ZvJniHelper.weiXinShareSuccess(1, "shared \u5206\u4eab");
            ZvJniHelper.otherStartThis("sibling", null);
            ZvJniHelper.sendSDKAccount("");
            ZvJniHelper.returnToLoginLayer();
            ZvJniHelper.setSocketPort(0);
            ZvJniHelper.rechargeComplete();
        }, "sdk-callback");
        t.start();
        t.join();
    }
}
