import com.korvelund.lib.ZvRenderer;
import com.korvelund.util.ZvJniHelper;

// Loads the native core into a real JVM as the app does and checks that its first scene runs.
public class ZvJvmTest {
    static void check(boolean ok, String what) {
        if (!ok) {
            System.err.println("FAILED: " + what + " calls=" + ZvJniHelper.calls);
            System.exit(1);
        }
    }

    public static void main(String[] args) throws Exception {
        ZvJniHelper.storage = args.length > 0 ? args[0] : ZvJniHelper.storage;
        System.loadLibrary("zvclient");
        ZvRenderer.nativeInit(1136, 640);
        check(ZvJniHelper.calls.contains("isIpad"), "launch asks isIpad");
        check(ZvRenderer.nativeRunningScene().isEmpty(), "no scene before the first frame");
        for (int i = 0; i < 3; i++) ZvRenderer.nativeRender();
        String scene = ZvRenderer.nativeRunningScene();
        check(!scene.isEmpty(), "the first scene runs");
        ZvRenderer.nativeOnPause();
        ZvRenderer.nativeRender();
        ZvRenderer.nativeOnResume();
        ZvRenderer.nativeRender();
        System.out.println("1 passed, 0 failed: first scene " + scene);
    }
}
