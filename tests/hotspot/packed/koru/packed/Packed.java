package koru.packed;

/** Reached only through a jar appended to the end of another file. */
public class Packed {
  public static String hello() {
    return "hello from the appended jar";
  }

  /** A program whose classes all come from the appended jar, for the start-up cache. */
  public static void main(String[] args) {
    System.out.println(hello() + " " + java.util.List.of(args));
    System.err.println("to err from the appended jar");
  }
}
