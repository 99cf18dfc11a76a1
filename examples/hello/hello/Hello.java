package hello;

/** The smallest application to package: it greets and names its class path. */
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello from " + System.getProperty("java.class.path"));
        for (String arg : args) {
            System.out.println(arg);
        }
    }
}
