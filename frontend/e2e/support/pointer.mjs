// Real mouse clicks in the real window, through the driver's pointer actions.

/** Presses and releases the left button at (x, y) of the viewport. */
export async function clickAtPoint(app, x, y) {
  await app.request('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: 'viewport', x, y, duration: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
  await app.request('DELETE', '/actions');
}
