// Runs before the first image loads: an image that fails becomes its
// initials badge.
window.overviewImageFailed = function (image, initials) {
  var badge = document.createElement('span');
  badge.className = 'initials';
  badge.textContent = initials;
  image.replaceWith(badge);
};
