// The page's front end for the WebAssembly build (lavalamp.js, lavalamp.wasm): the emulated PC's
// console as an 80 x 25 text screen, its mode 13h screen on a canvas, the keys, the link and the
// screenshot. The module calls the `page` object below (src/host/browser/page_bridge.cpp); the
// program runs on this page's one thread and hands it back at every wait.
//
// The address can fix a run: ?time=SECONDS powers the PC on at that calendar second (as
// lavalamp-capture --time), ?points=N&bandwidth=B are typed into the dialogue as a user would.
// boot.js loads this file once it knows the browser can run it.
"use strict";

(() => {
  const screenWidth = 320;
  const screenHeight = 200;
  const textColumns = 80;
  const textRows = 25;
  const maxLineLength = 127; // DOS hands over a console line of at most 127 characters

  const elements = {
    screen: document.getElementById("screen"),
    console: document.getElementById("console"),
    picture: document.getElementById("picture"),
    typing: document.getElementById("typing"),
    typingForm: document.getElementById("typing-form"),
    keypad: document.getElementById("keypad"),
    spoken: document.getElementById("spoken"),
    failure: document.getElementById("failure"),
    pause: document.getElementById("pause"),
    fullscreen: document.getElementById("fullscreen"),
    screenshot: document.getElementById("screenshot"),
    copyLink: document.getElementById("copy-link"),
    link: document.getElementById("link"),
    again: document.getElementById("again"),
    status: document.getElementById("status"),
    notice: document.getElementById("notice"),
  };

  // What the tests and the curious can read: when things happened (performance.now(), ms).
  const stats = {
    loadedAt: null,        // the module compiled and ready
    secondAnswerAt: null,  // the dialogue's last line handed to the program
    graphicsAt: null,      // mode 13h
    firstRowAt: null,      // a frame with the field's first row whole
    pictureAt: null,       // the first frame of the rotation: the field whole
    presents: 0,
    draws: 0,
    exitStatus: null,
  };

  // --- the address ------------------------------------------------------------------------

  const query = new URLSearchParams(location.search);
  // A typed answer: one line of printable ASCII, as the keyboard would give it.
  const asTyped = (value) =>
    value === null ? null : value.replace(/[^\x20-\x7e]/g, "").slice(0, maxLineLength);
  const scriptedAnswers = [asTyped(query.get("points")), asTyped(query.get("bandwidth"))];
  while (scriptedAnswers.length && scriptedAnswers[scriptedAnswers.length - 1] === null) {
    scriptedAnswers.pop();
  }
  // Lines from the address, typed ahead as a user would: each waits for the read that takes it.
  // Without ?points= nothing is typed: the user answers both.
  const scriptedTyping = scriptedAnswers[0] === null ? "" :
    scriptedAnswers.map((answer) => `${answer ?? ""}\n`).join("");
  // The seconds lavalamp-capture --time takes: 0 to the program's 32-bit clock's last.
  const maxTime = 2147483647;
  const timeParameter = query.get("time");
  let calendarSecond = Math.floor(Date.now() / 1000);
  if (timeParameter !== null) {
    if (/^-?\d+$/.test(timeParameter) && BigInt(timeParameter) >= 0n &&
        BigInt(timeParameter) <= BigInt(maxTime)) {
      calendarSecond = Number(timeParameter);
    } else {
      setNotice(`?time= takes whole seconds since 1970, 0 to ${maxTime}; the clock's time is used`);
    }
  }

  // The status tells what the page is doing; a notice about the address stands beside it.
  function setStatus(text) {
    elements.status.textContent = text;
  }
  function setNotice(text) {
    elements.notice.textContent = text;
    elements.notice.hidden = false;
  }
  // The start failed: one message over the screen, which stays as it was.
  function fail(message) {
    elements.failure.textContent = message;
    elements.failure.hidden = false;
    elements.keypad.hidden = true;
    setStatus("The emulated PC could not start");
  }

  // What a screen reader says of the console: each piece of text the program writes, and each
  // line typed, as it comes.
  function speak(words) {
    const said = words.replace(/\s+/g, " ").trim();
    if (said === "") return;
    const line = document.createElement("p");
    line.textContent = said;
    elements.spoken.append(line);
    while (elements.spoken.childElementCount > 50) elements.spoken.firstElementChild.remove();
  }

  // --- the text screen --------------------------------------------------------------------

  // 80 x 25 characters; the cursor where the next character goes. A line feed is a new line, as
  // the terminal shows the program's line breaks; text past the bottom row scrolls up.
  const text = {
    rows: [""],
    column: 0,

    clear() {
      this.rows = [""];
      this.column = 0;
    },
    put(character) {
      if (character === "\n") {
        this.newLine();
      } else if (character === "\r") {
        this.column = 0;
      } else if (character === "\b") {
        this.column = Math.max(0, this.column - 1);
      } else if (character === "\t") {
        const next = Math.min(textColumns, (Math.floor(this.column / 8) + 1) * 8);
        while (this.column < next) this.put(" ");
      } else if (character >= " ") {
        if (this.column === textColumns) this.newLine();
        const row = this.rows[this.rows.length - 1].padEnd(this.column, " ");
        this.rows[this.rows.length - 1] =
          row.slice(0, this.column) + character + row.slice(this.column + 1);
        this.column += 1;
      }
    },
    newLine() {
      this.rows.push("");
      this.column = 0;
      if (this.rows.length > textRows) this.rows.shift();
    },
    write(string) {
      for (const character of string) this.put(character);
      render();
    },
  };

  function render() {
    const rows = text.rows.slice();
    const last = rows.length - 1;
    const line = rows[last].padEnd(text.column + 1, " ");
    elements.console.textContent = "";
    elements.console.append(rows.slice(0, last).concat(line.slice(0, text.column)).join("\n"));
    if (dialogue.waiting && !ended) {
      const cursor = document.createElement("span");
      cursor.className = "cursor";
      cursor.textContent = line[text.column];
      elements.console.append(cursor, line.slice(text.column + 1));
    } else {
      elements.console.append(line.slice(text.column));
    }
  }

  // --- the dialogue: lines typed for the program --------------------------------------------

  const dialogue = {
    waiting: null,  // {size, resolve} while the program waits for a line
    editing: "",    // the line being typed, echoed as typed
    left: new Uint8Array(0),  // what the program's last read did not take of a line
    ahead: "",      // typed ahead (pasted, or from the address): "\n" an Enter, each for a read

    read(size) {
      if (this.left.length > 0) return Promise.resolve(this.take(size));
      return new Promise((resolve) => {
        this.waiting = { size, resolve };
        this.typeAhead();
        if (this.waiting) {
          render();
          focusTyping();
        }
      });
    },
    take(size) {
      const part = this.left.slice(0, size);
      this.left = this.left.slice(part.length);
      return part;
    },
    // Text to be typed: what the keyboard would give for it, a line at a time, each line when
    // the program reads. Tabs are typed as blanks; other characters the keyboard cannot type
    // into the console are dropped.
    typeLater(typed) {
      const lines = typed.replace(/\r\n?/g, "\n").replace(/\t/g, " ");
      this.ahead += lines.replace(/[^\n\x20-\x7e]/g, "");
      this.typeAhead();
    },
    typeAhead() {
      while (this.waiting && this.ahead.length > 0) {
        const character = this.ahead[0];
        this.ahead = this.ahead.slice(1);
        if (character === "\n") this.enter();
        else this.type(character);
      }
    },
    type(character) {
      if (!this.waiting || this.editing.length >= maxLineLength) return;
      this.editing += character;
      text.write(character);
    },
    erase() {
      if (!this.waiting || this.editing.length === 0) return;
      this.editing = this.editing.slice(0, -1);
      text.write("\b \b");
    },
    enter() {
      if (!this.waiting) return;
      const line = this.editing;
      this.editing = "";
      text.write("\n");
      speak(line);
      this.left = Uint8Array.from(line + "\n", (c) => c.charCodeAt(0));
      const { size, resolve } = this.waiting;
      this.waiting = null;
      stats.secondAnswerAt = performance.now();
      render();
      resolve(this.take(size));
    },
  };
  dialogue.ahead = scriptedTyping;

  function focusTyping() {
    if (document.activeElement !== elements.typing) elements.typing.focus({ preventScroll: true });
  }

  // --- the mode 13h screen ----------------------------------------------------------------

  // The frame as the module last presented it, and the canvas it is put on at 320 x 200. The
  // picture canvas is the largest 4:3 rectangle that fits, in the display's own pixels
  // (devicePixelRatio: a 3x phone, a desktop zoomed to 150 %), and shown at exactly that size:
  // each display pixel takes the colour of the emulated pixel it falls in, nearest neighbour,
  // and nothing scales it again, so every edge stays sharp at any density.
  const frame = new ImageData(screenWidth, screenHeight);
  const frameCanvas = document.createElement("canvas");
  frameCanvas.width = screenWidth;
  frameCanvas.height = screenHeight;
  const frameContext = frameCanvas.getContext("2d");
  const pictureContext = elements.picture.getContext("2d", { alpha: false });
  let graphics = false;
  let haveFrame = false;
  // The rows [begin, end) of the frame not yet drawn on the picture canvas.
  const dirty = { begin: 0, end: 0 };
  function markDirty(begin, end) {
    if (dirty.begin >= dirty.end) {
      dirty.begin = begin;
      dirty.end = end;
    } else {
      dirty.begin = Math.min(dirty.begin, begin);
      dirty.end = Math.max(dirty.end, end);
    }
  }
  let drawRequested = false;
  let ended = false;
  // Paused, the picture holds the frame it showed (`held`); the program runs on behind it, and a
  // key ends the run as ever.
  let held = null;

  function requestDraw() {
    if (drawRequested) return;
    drawRequested = true;
    requestAnimationFrame(draw);
  }

  // The first display row of emulated row `y` on the picture canvas.
  const rowEdge = (y) => Math.round((y * elements.picture.height) / screenHeight);

  function draw() {
    drawRequested = false;
    // The display's density changed with the same area in CSS pixels (the window moved to
    // another monitor): the canvas takes the new display pixels.
    if (graphics && (window.devicePixelRatio || 1) !== laidOutRatio) layout();
    if (!graphics || dirty.begin >= dirty.end) return;
    // Only the rows that changed, onto the display rows that are theirs: the whole frame drawn
    // as always, clipped to those rows (and one more either side, whose emulated rows the
    // nearest neighbour may pick), so that every display pixel takes the same emulated pixel
    // whatever the rows drawn; the rest of the frame canvas holds what is on show.
    const { begin, end } = dirty;
    dirty.end = dirty.begin;
    frameContext.putImageData(held ?? frame, 0, 0, 0, begin, screenWidth, end - begin);
    const picture = elements.picture;
    const top = Math.max(0, rowEdge(begin) - 1);
    const bottom = Math.min(picture.height, rowEdge(end) + 1);
    pictureContext.save();
    pictureContext.beginPath();
    pictureContext.rect(0, top, picture.width, bottom - top);
    pictureContext.clip();
    pictureContext.imageSmoothingEnabled = false;
    pictureContext.drawImage(frameCanvas, 0, 0, picture.width, picture.height);
    pictureContext.restore();
    stats.draws += 1;
  }

  // A length in display pixels, made no longer than `pixels`, that the browser's layout holds
  // exactly in CSS pixels (Chromium keeps 1/64 of a CSS pixel, Firefox 1/60): else a canvas of
  // 877 display pixels laid out as 876.98 would be scaled again and lose a row.
  function exactLength(pixels, ratio) {
    for (let length = pixels; length >= Math.max(0, pixels - 120); length--) {
      const sixtyFourths = (length * 64) / ratio;
      const sixtieths = (length * 60) / ratio;
      const whole = (v) => Math.abs(v - Math.round(v)) < 1e-6;
      if (whole(sixtyFourths) && whole(sixtieths)) return length;
    }
    return pixels;
  }

  // The largest 4:3 rectangle in the screen's area, in display pixels, centred on whole ones.
  let laidOutRatio = null;
  function layout() {
    const area = elements.screen.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    laidOutRatio = ratio;
    const areaWidth = Math.floor(area.width * ratio);
    const areaHeight = Math.floor(area.height * ratio);
    let width = areaWidth;
    let height = areaHeight;
    if (width * 3 <= height * 4) {
      height = Math.floor((width * 3) / 4);
    } else {
      width = Math.floor((height * 4) / 3);
    }
    height = Math.max(1, exactLength(height, ratio));
    width = Math.max(1, exactLength(Math.min(width, Math.round((height * 4) / 3)), ratio));

    const picture = elements.picture;
    const css = (pixels) => `${pixels / ratio}px`;
    picture.style.width = css(width);
    picture.style.height = css(height);
    if (picture.width !== width || picture.height !== height) {
      // A canvas given a new size is cleared: drawn again at once, so that it never shows black.
      picture.width = width;
      picture.height = height;
      if (haveFrame) markDirty(0, screenHeight);
      draw();
    }
    const left = css(exactLength(Math.floor((areaWidth - width) / 2), ratio));
    const top = css(exactLength(Math.floor((areaHeight - height) / 2), ratio));
    picture.style.left = left;
    picture.style.top = top;

    const consoleStyle = elements.console.style;
    consoleStyle.left = left;
    consoleStyle.top = top;
    consoleStyle.width = css(width);
    consoleStyle.height = css(height);
    consoleStyle.fontSize = `${width / ratio / (textColumns * 0.6)}px`;
    consoleStyle.lineHeight = `${height / ratio / textRows}px`;
  }

  function showGraphics(on) {
    graphics = on;
    elements.picture.hidden = !on;
    elements.console.hidden = on;
    elements.typingForm.hidden = on;
    elements.screenshot.disabled = !on;
    elements.pause.hidden = !on;
    if (on) {
      elements.keypad.hidden = true;
      if (haveFrame) markDirty(0, screenHeight);
      requestDraw();
    } else {
      setPaused(false);
    }
  }

  function setPaused(on) {
    if ((held !== null) === on) return;
    held = on ? new ImageData(new Uint8ClampedArray(frame.data), screenWidth, screenHeight) : null;
    // A toggle keeps its name; pressed, it is paused.
    elements.pause.setAttribute("aria-pressed", String(on));
    if (!on && graphics) {
      markDirty(0, screenHeight);
      requestDraw();
    }
  }

  // Less motion asked for: the picture holds still once painted, until Pause is pressed again.
  const lessMotion = window.matchMedia("(prefers-reduced-motion: reduce)");

  // --- the link to this lamp ----------------------------------------------------------------

  // The two answers the program took, as they were typed, and the second it seeded from.
  function offerLink(second, points, bandwidth) {
    if (second < 0 || points === "" || bandwidth === "") return;
    const parameters = new URLSearchParams();
    parameters.set("time", String(second));
    parameters.set("points", points);
    parameters.set("bandwidth", bandwidth);
    const url = `${location.origin}${location.pathname}?${parameters}`;
    elements.link.href = url;
    elements.link.textContent = url;
    elements.link.hidden = false;
    elements.copyLink.hidden = false;
  }

  function describePicture(points, bandwidth) {
    const description = `The lava lamp: ${points} points, bandwidth ${bandwidth}, red bands of ` +
      "light and dark around the points on black, flowing as the palette turns. Any key ends it.";
    elements.picture.setAttribute("aria-label", description);
    elements.picture.textContent = description;
  }

  async function copyLink() {
    const url = elements.link.href;
    try {
      await navigator.clipboard.writeText(url);
    } catch {
      // No clipboard for this page (not a secure context): select the link for a manual copy.
      const selection = window.getSelection();
      const range = document.createRange();
      range.selectNodeContents(elements.link);
      selection.removeAllRanges();
      selection.addRange(range);
      setNotice("Press Ctrl+C to copy the selected link");
      return;
    }
    setNotice("Link copied");
  }

  // --- the screenshot: the frame at 5 x 6, 1600 x 1200, as the window's Ctrl+F5 -------------

  let screenshots = 0;
  function saveScreenshot() {
    if (!haveFrame) return;
    const canvas = document.createElement("canvas");
    canvas.width = screenWidth * 5;
    canvas.height = screenHeight * 6;
    const context = canvas.getContext("2d");
    frameContext.putImageData(held ?? frame, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(frameCanvas, 0, 0, canvas.width, canvas.height);
    canvas.toBlob((blob) => {
      screenshots += 1;
      const name = `lavalamp-${String(screenshots).padStart(4, "0")}.png`;
      const anchor = document.createElement("a");
      anchor.href = URL.createObjectURL(blob);
      anchor.download = name;
      anchor.click();
      setTimeout(() => URL.revokeObjectURL(anchor.href), 10000);
      setStatus(`Saved ${name}`);
    }, "image/png");
  }

  // --- fullscreen -------------------------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (elements.screen.requestFullscreen) {
      elements.screen.requestFullscreen().catch(() => setStatus("This browser refused fullscreen"));
    }
  }

  // --- keys -------------------------------------------------------------------------------

  const keys = [];  // pressed in graphics mode, for the emulated keyboard

  // The page's own combinations, as the window's: they never reach the program.
  function pageCommand(event) {
    if (event.key === "F11" || (event.key === "Enter" && event.altKey)) return toggleFullscreen;
    if (event.key === "F5" && event.ctrlKey) return saveScreenshot;
    return null;
  }

  // The browser's and the system's keys, which never reach the program: every combination with
  // Ctrl, Alt or the system key (copy, paste, zoom, reload, tabs, the developer tools; AltGr's
  // characters excepted, which a layout types with Ctrl and Alt), Tab from control to control,
  // and the function keys (help, find, reload, caret browsing, the menu, the developer tools).
  function browsersKey(event) {
    if (event.metaKey) return true;
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    if ((event.ctrlKey || event.altKey) && !(altGraph && event.key.length === 1)) return true;
    return event.key === "Tab" || /^F\d{1,2}$/.test(event.key);
  }

  // Enter and Space on a focused button or link are that control's.
  function forControl(event) {
    const control = event.target instanceof Element ?
      event.target.closest("button, a[href], summary") : null;
    return control !== null && (event.key === "Enter" || event.key === " ");
  }

  document.addEventListener("keydown", (event) => {
    const command = pageCommand(event);
    if (command) {
      event.preventDefault();
      if (!event.repeat) command();
      return;
    }
    if (browsersKey(event) || forControl(event)) return;
    if (graphics) {
      keys.push({ code: event.code, key: event.key, ctrl: event.ctrlKey, alt: event.altKey });
      event.preventDefault();
      return;
    }
    if (!dialogue.waiting) return;
    if (event.key === "Enter") {
      dialogue.enter();
    } else if (event.key === "Backspace") {
      dialogue.erase();
    } else if (event.key.length === 1 && event.key >= " " && event.key <= "~") {
      dialogue.type(event.key);
    } else {
      return;
    }
    event.preventDefault();
  });

  // Touch keyboards type into the field that lies over the console, often without key events
  // worth reading: their text comes as input events. What cannot be held back (an input
  // method's composition) is taken from the field once it is done.
  elements.typing.addEventListener("beforeinput", (event) => {
    const type = event.inputType;
    if (type === "insertText" || type === "insertReplacementText") {
      event.preventDefault();
      for (const character of event.data ?? "") {
        if (character >= " " && character <= "~") dialogue.type(character);
      }
    } else if (type === "deleteContentBackward") {
      event.preventDefault();
      dialogue.erase();
    } else if (type === "insertLineBreak" || type === "insertParagraph") {
      event.preventDefault();
      dialogue.enter();
    }
  });
  function takeFieldText() {
    const typed = elements.typing.value;
    elements.typing.value = "";
    for (const character of typed) {
      if (character >= " " && character <= "~") dialogue.type(character);
    }
  }
  elements.typing.addEventListener("input", (event) => {
    if (!event.isComposing) takeFieldText();
  });
  elements.typing.addEventListener("compositionend", takeFieldText);
  // A touch keyboard's Enter (Go, Done) that came without a key event submits the field's form.
  elements.typingForm.addEventListener("submit", (event) => {
    event.preventDefault();
    takeFieldText();
    dialogue.enter();
  });

  // Pasted text is typed as the keyboard would type it, a line for each read (Ctrl+V, the
  // context menu's Paste, a phone's long press).
  document.addEventListener("paste", (event) => {
    if (graphics || ended) return;
    event.preventDefault();
    dialogue.typeLater(event.clipboardData?.getData("text/plain") ?? "");
  });

  // The number pad types as the keyboard does; pressing it leaves the focus where it was, so
  // that a touch keyboard that is up stays up.
  elements.keypad.addEventListener("pointerdown", (event) => {
    if (event.target.closest("button")) event.preventDefault();
  });
  elements.keypad.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button) return;
    if (button.dataset.type !== undefined) dialogue.type(button.dataset.type);
    else if (button.hasAttribute("data-erase")) dialogue.erase();
    else if (button.hasAttribute("data-enter")) dialogue.enter();
  });

  elements.screen.addEventListener("pointerdown", (event) => {
    if (graphics && event.pointerType === "touch") {
      keys.push({ code: "Space", key: " ", ctrl: false, alt: false });  // a tap is a key
    }
  });

  elements.pause.addEventListener("click", () => setPaused(held === null));
  elements.fullscreen.addEventListener("click", toggleFullscreen);
  elements.screenshot.addEventListener("click", saveScreenshot);
  elements.copyLink.addEventListener("click", copyLink);
  elements.again.addEventListener("click", () => {
    // The same clock; the answers typed anew.
    const parameters = new URLSearchParams();
    if (timeParameter !== null) parameters.set("time", timeParameter);
    location.search = parameters.toString();
  });
  // The screen's area changes with the window, fullscreen, and the bar below it, which wraps to
  // more lines when the link appears in a narrow window: lay out anew whenever it does.
  new ResizeObserver(layout).observe(elements.screen);

  // --- what the module calls ----------------------------------------------------------------

  // A turn of the event loop without a timer's minimum delay, for the waits of no length.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();
  function nextTurn() {
    return new Promise((resolve) => {
      turns.push(resolve);
      channel.port2.postMessage(null);
    });
  }

  // The turns of a program that waits for nothing (the field's painting): each lasts until the
  // next frame has been drawn (a message posted from the frame's callback comes after its
  // rendering), and the program paints until shortly before the frame after, so that the page
  // keeps the display's rate and the program has the rest of each frame.
  const frames = {
    interval: 1000 / 60,  // ms, measured while the page waits for the dialogue
    lastAt: null,         // the start of the last frame the page saw (its rAF time)
    margin: 1,            // ms before a frame's start that the program gives the thread back

    saw(at) {
      if (this.lastAt !== null) {
        const gap = at - this.lastAt;
        // Consecutive frames only (a gap of about one frame) tell the display's rate.
        if (gap > this.interval / 2 && gap < this.interval * 1.5) {
          this.interval += (gap - this.interval) / 8;
        }
      }
      this.lastAt = at;
    },
    measure(count) {
      if (count > 0) requestAnimationFrame((at) => { this.saw(at); this.measure(count - 1); });
    },
    turnDue() {
      const now = performance.now();
      if (this.lastAt === null || now - this.lastAt > 10 * this.interval) {
        return now + this.interval - this.margin;  // the frames' phase not known yet
      }
      // The turn just given lasts until the frame after now; the next ends before the one after.
      const next = this.lastAt + Math.max(1, Math.ceil((now - this.lastAt) / this.interval)) * this.interval;
      return next + this.interval - this.margin;
    },
    waiting: null,  // the turn that ends after the next frame
    afterNext() {
      if (document.hidden) return nextTurn();  // a hidden page draws no frames: paint on
      return new Promise((resolve) => {
        this.waiting = resolve;
        requestAnimationFrame((at) => {
          this.saw(at);
          this.resume();
        });
      });
    },
    resume() {
      const resolve = this.waiting;
      if (!resolve) return;
      this.waiting = null;
      turns.push(resolve);
      channel.port2.postMessage(null);
    },
  };
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) frames.resume();
  });

  const decoder = new TextDecoder("latin1");

  const page = {
    sleep(ms) {
      return ms < 1 ? nextTurn() : new Promise((resolve) => setTimeout(resolve, ms));
    },
    yieldToFrame() {
      return frames.afterNext();
    },
    turnDue() {
      return frames.turnDue();
    },
    write(handle, bytes) {
      const written = decoder.decode(bytes);
      text.write(written);
      speak(written);
    },
    readLine(size) {
      return dialogue.read(size);
    },
    enterGraphics(second, points, bandwidth) {
      stats.graphicsAt = performance.now();
      offerLink(second, points, bandwidth);
      describePicture(points, bandwidth);
      showGraphics(true);
    },
    present(pixels, frameNumber, beginRow, endRow) {
      frame.data.set(pixels, beginRow * screenWidth * 4);
      haveFrame = true;
      if (endRow > beginRow) markDirty(beginRow, endRow);
      stats.presents += 1;
      if (frameNumber >= 0 && stats.pictureAt === null) {
        stats.pictureAt = performance.now();
        const seconds = (stats.pictureAt - stats.secondAnswerAt) / 1000;
        setStatus(`Painted in ${seconds.toFixed(2)} s`);
        if (lessMotion.matches) {
          setPaused(true);
          setNotice("Held still, as this system asks for less motion: Pause again lets it flow");
        }
      }
      requestDraw();
    },
    leaveGraphics(clear) {
      showGraphics(false);
      if (clear) text.clear();
      render();
    },
    showProgress(progress) {
      const row = /row (\d+)/.exec(progress);
      if (row && Number(row[1]) >= 2 && stats.firstRowAt === null) {
        stats.firstRowAt = performance.now();
      }
      if (progress) setStatus(progress);
    },
    takeKey() {
      return keys.shift() || null;
    },
    ended(status) {
      ended = true;
      stats.exitStatus = status;
      elements.keypad.hidden = true;
      render();
      elements.again.hidden = false;
      if (status !== 0) setStatus(`The program ended with exit status ${status}`);
    },
  };

  window.lamp = { stats, page, text, calendarSecond };

  layout();
  render();
  frames.measure(30);
  // The DOS program, offered when the page was installed with it (scripts/dos before scripts/web).
  fetch("LAVALAMP.COM", { method: "HEAD" })
    .then((response) => {
      if (response.ok) document.getElementById("dos-program").hidden = false;
    })
    .catch(() => {});

  // The module's code, fetched and compiled here so that each way it can fail is told apart.
  function instantiateWasm(imports, receive) {
    const file = "lavalamp.wasm";
    fetch(file)
      .catch(() => {
        throw new Error(`${file} could not be fetched: the network or the server is unreachable. ` +
          "Reload when it is back; once the page has been shown whole, it also runs offline.");
      })
      .then((response) => {
        if (!response.ok) {
          throw new Error(`${file} is missing from the server (HTTP ${response.status} ` +
            `${response.statusText}): the page was not deployed whole; rebuild it (scripts/web).`);
        }
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.instantiate(bytes, imports).catch((error) => {
        if (error instanceof WebAssembly.CompileError) {
          throw new Error(`${file} could not be compiled by this browser (${error.message}): the ` +
            "file is damaged, or the browser too old for it.");
        }
        throw new Error(`${file} does not fit this page's lavalamp.js (${error.message}): ` +
          "they come from different builds; deploy them together.");
      }))
      .then(({ instance, module }) => receive(instance, module))
      .catch((error) => fail(error.message));
    return {};
  }

  // After one visit the page, the module and its files are kept for offline use (sw.js).
  if ("serviceWorker" in navigator && window.isSecureContext) {
    const register = () =>
      navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).catch(() => {});
    if (document.readyState === "complete") register();
    else window.addEventListener("load", register);
    // A new build took over while this page was open: it runs the build it was loaded with.
    const hadWorker = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (hadWorker) setNotice("A new version of the page is kept: reload to use it");
    });
  }

  elements.keypad.hidden = false;
  createLavalamp({ page, instantiateWasm })
    .then((module) => {
      stats.loadedAt = performance.now();
      const faithfulField = query.get("field") === "faithful" ? 1 : 0;
      return module.ccall("lavalamp_run", "number", ["number", "number"],
        [calendarSecond, faithfulField], { async: true });
    })
    .catch((error) => {
      text.write(`\nThe emulated PC stopped: ${error}\n`);
      ended = true;
      elements.keypad.hidden = true;
      render();
    });
})();
