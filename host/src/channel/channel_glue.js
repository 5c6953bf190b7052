// The page half of the command channel, injected by the host at document start. It defines
// window.yanhai.invoke(cmd, args), which posts one wire message {cmd, callback, error, ...args}
// through the script message handler "yanhai" and settles with the host's reply
// {id, ok, payload}: resolved with the payload when id is `callback`, rejected with the error
// text otherwise. The app runs it on WebKit's handler; the page tests and the browser harness run
// this same file over a stand-in that offers the same postMessage.
//
// A shell calls yanhaiChannel(key, handler) once: `handler` offers postMessage(text) → a promise
// of the reply text (WebKit's script message handler, or an adapter over another web view), and
// the channel's key prefixes every message.
// Only this script, injected into the top frame alone, knows the key; so the host can refuse
// messages that subframes post to the same handler (WebKit does not say which frame sent one).
// eslint-disable-next-line no-unused-vars
function yanhaiChannel(key, handler) {
  'use strict';
  if (!handler || window.yanhai) return;
  const callbacks = new Map();
  let nextId = 1;
  const text = (value) =>
    typeof value === 'string' ? value : String((value && value.message) || value);
  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const callback = nextId++;
      const error = nextId++;
      const forget = () => {
        callbacks.delete(callback);
        callbacks.delete(error);
      };
      callbacks.set(callback, (payload) => {
        forget();
        resolve(payload);
      });
      callbacks.set(error, (payload) => {
        forget();
        reject(payload);
      });
      let wire;
      try {
        wire = JSON.stringify({ ...args, cmd, callback, error });
      } catch (e) {
        forget();
        reject(text(e));
        return;
      }
      handler.postMessage(key + wire).then(
        (replyText) => {
          let reply = null;
          try {
            reply = JSON.parse(replyText);
          } catch {
            // answered below
          }
          const route = reply && callbacks.get(reply.id);
          if (route) {
            route(reply.payload);
          } else {
            forget();
            const why = reply && reply.payload;
            reject(typeof why === 'string' ? why : 'malformed reply from the host');
          }
        },
        (e) => {
          forget();
          reject(text(e));
        },
      );
    });
  }
  Object.defineProperty(window, 'yanhai', { value: Object.freeze({ invoke }), enumerable: true });
}
