// Runs in the page (handed to the driver as a function): resolves once the document area
// has kept its scroll offset for ten frames, so a smooth scroll has come to rest.
export const afterScrollSettles = (done) => {
  const area = document.querySelector('main > .overflow-y-auto');
  let last = -1;
  let still = 0;
  const step = () => {
    still = area.scrollTop === last ? still + 1 : 0;
    last = area.scrollTop;
    if (still >= 10) done(true);
    else requestAnimationFrame(step);
  };
  step();
};
